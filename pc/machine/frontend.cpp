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
void NoKey(std::string_view) {}

[[noreturn]] void EndBare(int status) {
  std::fflush(nullptr);
  std::exit(status);
}

const HostLink kBareLink = {EndBare, CloseNothing, CloseNothing, NoKey};

const Frontend* current = &kNoFrontend;
const HostLink* host = &kBareLink;
bool servicing = false;
volatile std::sig_atomic_t service_requested = 0;

constexpr auto kServiceInterval = std::chrono::milliseconds(5);
constexpr auto kWorkServiceInterval = std::chrono::milliseconds(16);
// Each way has its own clock, so that file work never puts off the service
// that memory accesses are due.
std::chrono::steady_clock::time_point last_service, last_work_service;

void RunService() {
  servicing = true;
  current->service();
  servicing = false;
}

// On a virtual clock only when asked for (RequestService).
void ServiceAfter(std::chrono::milliseconds interval, std::chrono::steady_clock::time_point& last) {
  if (servicing) return;
  if (!current->real_time) {
    if (!service_requested) return;
    service_requested = 0;
    RunService();
    return;
  }
  auto now = std::chrono::steady_clock::now();
  if (now - last < interval) return;
  last = now;
  RunService();
}

}  // namespace

const Frontend kNoFrontend = {"none", ServiceNothing, NoInput, CloseNothing, false};

void SetFrontend(const Frontend* frontend) { current = frontend ? frontend : &kNoFrontend; }

const Frontend& CurrentFrontend() { return *current; }

void RequestService() { service_requested = 1; }

void ServiceFrontend() { ServiceAfter(kServiceInterval, last_service); }

// File work on a virtual clock shows nothing and takes no requests: they
// wait for the program's next touch of the machine.
void ServiceFrontendWhileWorking() {
  if (current->real_time) ServiceAfter(kWorkServiceInterval, last_work_service);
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

void KeyOnLentScreen(std::string_view prompt) { host->key_on_lent_screen(prompt); }

}  // namespace pc
