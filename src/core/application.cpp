/*
 * A process-wide terminate request flag, kept in a function-local static and set, read and cleared
 * through three functions.
 */
#include "core/application.h"

namespace vx {

namespace {
bool& flag() {
    static bool requested = false;
    return requested;
}
} // namespace

void RequestTerminate() {
    flag() = true;
}
bool TerminateRequested() {
    return flag();
}
void ClearTerminateRequest() {
    flag() = false;
}

} // namespace vx
