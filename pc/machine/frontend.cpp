#include "pc/machine/frontend.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace pc {
namespace {

void ServiceNothing() {}
bool NoInput(int) { return false; }
void CloseNothing() {}

[[noreturn]] void EndBare(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

const HostLink kBareLink = {EndBare, CloseNothing, CloseNothing};

const Frontend* current = &kNoFrontend;
const HostLink* host = &kBareLink;
bool servicing = false;
volatile std::sig_atomic_t service_requested = 0;

constexpr auto kServiceInterval = std::chrono::milliseconds(5);
std::chrono::steady_clock::time_point last_service;

}  // namespace

const Frontend kNoFrontend = {"none", ServiceNothing, NoInput, CloseNothing, false};

void SetFrontend(const Frontend* frontend) { current = frontend ? frontend : &kNoFrontend; }

const Frontend& CurrentFrontend() { return *current; }

void RequestService() { service_requested = 1; }

void ServiceFrontend() {
  if (servicing) return;
  if (!current->real_time) {
    if (!service_requested) return;
    service_requested = 0;
    servicing = true;
    current->service();
    servicing = false;
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (now - last_service < kServiceInterval) return;
  last_service = now;
  servicing = true;
  current->service();
  servicing = false;
}

bool WaitForInput(int timeout_ms) {
  if (servicing) return true;
  servicing = true;
  bool more = current->wait_for_input(timeout_ms);
  servicing = false;
  return more;
}

void CloseFrontend() {
  const Frontend* closing = current;
  current = &kNoFrontend;
  closing->close();
}

void SetHostLink(const HostLink* link) { host = link ? link : &kBareLink; }

void EndProgram(int status) {
  host->end_program(status);
  EndBare(status);
}

void LendScreen() { host->lend_screen(); }

void TakeScreenBack() { host->take_screen_back(); }

}  // namespace pc
