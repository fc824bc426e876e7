#pragma once
#include <functional>
#include <string>

namespace brisolia::testing {

/// An SQLite file layer over the system's, made the default while installed: it counts every
/// operation that changes a file (write, truncate, sync, delete) and lets a test stop or fail at one.
namespace FaultVfs {

enum class Op { Write, Truncate, Sync, Delete };

/// Asked before each changing operation with its 1-based number, the file's name and the kind;
/// answers SQLITE_OK to let it happen, or an SQLite error code to fail it (SQLITE_FULL: a full disk).
using Hook = std::function<int(int operation, const std::string& file, Op op)>;

/// Makes the layer the default (once per process) and sets the hook (null: pass everything).
void Install(Hook hook = nullptr);
/// Changing operations seen since the last Install.
int Operations();

}  // namespace FaultVfs

}  // namespace brisolia::testing
