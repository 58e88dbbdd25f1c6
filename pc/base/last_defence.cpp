#include "pc/base/last_defence.h"

#include <exception>
#include <new>

namespace pc {

const char* EscapedExceptionMessage() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();  // the exception lives on in the caller's catch
  } catch (...) {
    return "an unexpected failure";
  }
}

}  // namespace pc
