// The words a program's main ends with when an exception escapes.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "pc/base/last_defence.h"

namespace {

std::string MessageOf(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (...) {
    // Has to be called inside the handler: it takes no argument and can find the exception only
    // while it is being handled.
    return pc::EscapedExceptionMessage();
  }
  return "nothing thrown";
}

TEST(LastDefence, NamesWhatEscaped) {
  EXPECT_EQ(MessageOf([] { throw std::bad_alloc(); }), "out of memory");
  // This one is named by its own what() text.
  EXPECT_EQ(MessageOf([] { throw std::length_error("vector::reserve"); }), "vector::reserve");
  EXPECT_EQ(MessageOf([] { throw 42; }), "an unexpected failure");
}

}  // namespace
