// DOS file services on the host's files. Names are CP866 DOS names: "\" and "/"
// both separate directories, and a name matches an existing file whatever the
// case of its letters (an exact match first), as on DOS.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  kDosFailOnCriticalError = 83,  // the critical-error handler answered "fail"
};

// Function 3Dh, access code 0: open an existing file for reading.
uint16_t DosOpen(std::string_view name, int16_t* handle);
// Function 3Ch: create a file, or truncate an existing one.
uint16_t DosCreate(std::string_view name, int16_t* handle);
// Function 3Ch for a file another writer must never see half made: a regular
// file, or a new one, is written into a new temporary file in its folder,
// which takes its place (and the replaced file's permissions) when the
// handle is closed, whatever was written by then. Through a symbolic link
// it is the linked file that is replaced. Anything else (a device, a FIFO,
// a link to one) is opened and written directly, as DosCreate does.
uint16_t DosCreateReplacing(std::string_view name, int16_t* handle);
// Both names are one existing file (the same device and inode, after links).
bool DosSameFile(std::string_view a, std::string_view b);
// Function 3Fh. *done < n at the end of the file. A disk file is read ahead
// from the host into a buffer of its own: what it gives and when it meets an
// error are as for a read of the n bytes alone. A write to the file through
// any handle, its creation over it, and a program run through DosRunProgram
// drop what the buffer holds, so that the next read sees the file as it is;
// a change by another process is seen from the next buffer read.
uint16_t DosRead(int16_t handle, void* buffer, uint16_t n, uint16_t* done);
// Function 40h. A full disk gives a short count and no error, as on DOS.
uint16_t DosWrite(int16_t handle, const void* buffer, uint16_t n, uint16_t* done);
// Function 3Eh. A file made by DosCreateReplacing takes its place here.
uint16_t DosClose(int16_t handle);
// Function 3Eh for a file not to be kept: one made by DosCreateReplacing is
// removed, and the file it was to replace stays as it was.
uint16_t DosCloseDiscarding(int16_t handle);
// Every open file is read again from the host from where its reader stands.
void DosForgetReadAhead();
// What DOS does at a program's end: every file still open is closed. A file
// of DosCreateReplacing that the program never closed is discarded: a
// program that ends in the middle of writing a file has not made it.
void DosCloseAll();
// Function 42h to the end and back: the length of an open file.
uint16_t DosFileLength(int16_t handle, int32_t* length);
// Function 5700h: last-write date and time in DOS form, local time:
// date = (year - 1980) << 9 | month << 5 | day, time = hour << 11 | minute << 5 | second / 2.
uint16_t DosGetFileTime(int16_t handle, uint16_t* date, uint16_t* time);

// The host path that a DOS name stands for (UTF-8).
std::string HostPath(std::string_view dos_name);
// A file or folder of that name exists (found whatever the case, as HostPath finds it).
bool DosFileExists(std::string_view dos_name);
// A DOS name spelt as the host spells it (UTF-8), without looking at the disk.
std::string HostName(std::string_view dos_name);

// ---- The critical-error hook (interrupt 24h) ----

// Device error codes as the handler gets them.
enum : uint8_t {
  kCriticalWriteProtected = 0x00,
  kCriticalNotReady = 0x02,
  kCriticalWriteFault = 0x0A,
  kCriticalReadFault = 0x0B,
  kCriticalGeneralFailure = 0x0C,
};
// Bit 15 of the device information: the device is not a disk. The low byte
// holds a disk's drive number (0 for A).
constexpr uint16_t kCriticalNotDisk = 0x8000;

// The handler's answers. Abort ends the program at once, by the Ctrl-Break
// ending; fail makes the operation return kDosFailOnCriticalError.
enum : int { kCriticalIgnore = 0, kCriticalRetry = 1, kCriticalAbort = 2, kCriticalFail = 3 };
using CriticalErrorHook = int (*)(uint8_t error_code, uint16_t device_info);

// Open, create, read and write ask the handler when they meet a device
// error (EIO, ENOSPC, EDQUOT, EROFS, ENXIO, ENODEV, ENOMEDIUM): retry repeats
// the operation, ignore lets a read or write go on as if it had succeeded
// (an open or create cannot, and fails). With no handler (nullptr, the
// default) the error is the operation's own, and a full disk gives a short
// write count.
void SetCriticalErrorHandler(CriticalErrorHook handler);

// Faults for tests: the next `count` calls of `operation` meet the host
// error `host_error` (an errno value) before they touch the file.
enum class DosOperation { kOpen, kCreate, kRead, kWrite };
void InjectDosFault(DosOperation operation, int host_error, int count);
void ClearDosFaults();

// ---- Running a program ----

constexpr int kRunNotStarted = -1;
// Runs `program` (CP866), found through the search path, with `arguments`,
// each passed as one argument exactly as given (converted to the host's
// spelling), and waits for it; no command interpreter reads them. The empty
// program starts the user's command interpreter (COMSPEC, else SHELL, else
// /bin/sh) for interactive use. The user's terminal is handed to the program
// while it runs, showing the text screen as it stands, and taken back after.
// Gives the program's exit status, 128 + the signal for a program a signal
// ended, or kRunNotStarted. With a `failure_prompt` (CP866), a program that
// ran and ended with any other status than 0 leaves what it showed on the
// user's terminal in view, the prompt under it, until a key.
int DosRunProgram(std::string_view program, const std::vector<std::string>& arguments,
                  std::string_view failure_prompt = {});
// Whether DosRunProgram would find `program` (CP866): a name holding a "/"
// as it stands, any other in a folder of the search path; an executable file.
bool DosProgramFound(std::string_view program);

}  // namespace pc
