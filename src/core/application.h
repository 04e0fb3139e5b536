#pragma once
// "Ask the application to terminate": the current operation goes on to its end, then the program
// quits when control returns to the main loop (or to the batch driver).
namespace vx {

void RequestTerminate();
bool TerminateRequested();
void ClearTerminateRequest(); // tests

} // namespace vx
