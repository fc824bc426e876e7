/*
 * Puts a second SQLite file layer over the system's default one, so that a hook can count or
 * refuse changes to files. Install registers the layer once. From then on SQLite opens files
 * through Open, which pairs its own File with the system's file object and hands out kMethods.
 * Calls on a file reach the system through Real, while Write, Truncate, Sync and Delete go through
 * Ask first. The hook and the counter are shared by all connections in the process.
 */
#include "support/FaultVfs.h"

#include <sqlite3.h>

#include <cstring>

namespace brisolia::testing::FaultVfs {

namespace {

// SQLite sees just a pointer to base, so base must stay the first member for the casts to File to
// hold. The name is borrowed from SQLite, which keeps it valid until the file is closed, and is
// null for an unnamed temporary file.
struct File {
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;
};

sqlite3_vfs* system = nullptr;
sqlite3_vfs layer;
Hook hook;
int operations = 0;

// Counts before asking, so the first operation is number 1, and a refused operation or one without
// a hook counts too. A null name becomes "" because a std::string can't be built from null.
int Ask(const char* name, Op op) {
  ++operations;
  return hook ? hook(operations, name ? name : "", op) : SQLITE_OK;
}

sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

// Closes the system's file but frees nothing, since SQLite owns the memory that holds both file
// objects.
int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* out, int amount, sqlite3_int64 offset) {
  return Real(f)->pMethods->xRead(Real(f), out, amount, offset);
}
// A refusal returns the hook's code before the system is called, so nothing of the block reaches
// the file. Truncate, Sync and Delete work the same way.
int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
  if (int rc = Ask(reinterpret_cast<File*>(f)->name, Op::Write); rc != SQLITE_OK) return rc;
  return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int rc = Ask(reinterpret_cast<File*>(f)->name, Op::Truncate); rc != SQLITE_OK) return rc;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (int rc = Ask(reinterpret_cast<File*>(f)->name, Op::Sync); rc != SQLITE_OK) return rc;
  return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }

// Version 2: no memory-mapped reads, so every change goes through Write.
const sqlite3_io_methods kMethods = {2,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     nullptr,
                                     nullptr};

int Open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
  auto* file = reinterpret_cast<File*>(f);
  // The system's file object lives right behind File in the same block; szOsFile, set in Install,
  // reserves the room for it.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->name = name;
  file->base.pMethods = nullptr;
  int rc = system->xOpen(system, name, file->real, flags, outFlags);
  // SQLite calls xClose whenever pMethods is set, even after a failed open. Following the system's
  // own pMethods, and not rc, closes the real file exactly when it needs closing.
  if (file->real->pMethods) file->base.pMethods = &kMethods;
  return rc;
}
int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  if (int rc = Ask(name, Op::Delete); rc != SQLITE_OK) return rc;
  return system->xDelete(system, name, syncDir);
}
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return system->xAccess(system, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
  return system->xFullPathname(system, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return system->xDlOpen(system, name); }
void DlError(sqlite3_vfs*, int size, char* out) { system->xDlError(system, size, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return system->xDlSym(system, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { system->xDlClose(system, handle); }
int Randomness(sqlite3_vfs*, int size, char* out) { return system->xRandomness(system, size, out); }
int Sleep(sqlite3_vfs*, int micros) { return system->xSleep(system, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return system->xCurrentTime(system, out); }
int GetLastError(sqlite3_vfs*, int size, char* out) { return system->xGetLastError(system, size, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return system->xCurrentTimeInt64(system, out); }

}  // namespace

// The first call builds and registers the layer; later calls just swap the hook and restart the
// count.
void Install(Hook h) {
  if (!system) {
    // Must run before the layer is registered as default, or it would find the layer itself and
    // every call would forward to itself without end.
    system = sqlite3_vfs_find(nullptr);
    std::memset(&layer, 0, sizeof layer);
    layer.iVersion = 2;
    // SQLite allocates this many bytes for each open file, enough for File and the system's object
    // after it.
    layer.szOsFile = static_cast<int>(sizeof(File)) + system->szOsFile;
    layer.mxPathname = system->mxPathname;
    layer.zName = "brisolia-fault";
    layer.xOpen = Open;
    layer.xDelete = Delete;
    layer.xAccess = Access;
    layer.xFullPathname = FullPathname;
    layer.xDlOpen = DlOpen;
    layer.xDlError = DlError;
    layer.xDlSym = DlSym;
    layer.xDlClose = DlClose;
    layer.xRandomness = Randomness;
    layer.xSleep = Sleep;
    layer.xCurrentTime = CurrentTime;
    layer.xGetLastError = GetLastError;
    layer.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 1 makes the layer the default. SQLite keeps the pointer, which is why layer is a static
    // object.
    sqlite3_vfs_register(&layer, 1);
  }
  hook = std::move(h);
  operations = 0;
}

int Operations() { return operations; }

}  // namespace brisolia::testing::FaultVfs
