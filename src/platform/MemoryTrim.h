#pragma once

// Hands the heap's free memory back to the system, shrinking the process's resident set after a busy spell.
// True when some memory was given back.
bool TrimWorkingSet();
