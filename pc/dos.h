// DOS file services on the host's files. Names are CP866 DOS names: "\" and "/"
// both separate directories, and a name matches an existing file whatever the
// case of its letters (an exact match first), as on DOS.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// DOS error codes (0 is success).
enum : uint16_t {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosGeneralFailure = 31,
};

// Function 3Dh, access code 0: open an existing file for reading.
uint16_t DosOpen(std::string_view name, int16_t* handle);
// Function 3Ch: create a file, or truncate an existing one.
uint16_t DosCreate(std::string_view name, int16_t* handle);
// Function 3Fh. *done < n at the end of the file.
uint16_t DosRead(int16_t handle, void* buffer, uint16_t n, uint16_t* done);
// Function 40h. A full disk gives a short count and no error, as on DOS.
uint16_t DosWrite(int16_t handle, const void* buffer, uint16_t n, uint16_t* done);
// Function 3Eh.
uint16_t DosClose(int16_t handle);
// Function 42h to the end and back: the length of an open file.
uint16_t DosFileLength(int16_t handle, int32_t* length);
// Function 5700h: last-write date and time in DOS form, local time:
// date = (year - 1980) << 9 | month << 5 | day, time = hour << 11 | minute << 5 | second / 2.
uint16_t DosGetFileTime(int16_t handle, uint16_t* date, uint16_t* time);

// The host path that a DOS name stands for (UTF-8).
std::string HostPath(std::string_view dos_name);

}  // namespace pc
