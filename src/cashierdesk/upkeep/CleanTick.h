#pragma once

// The release of paid tables, every CleanMins minutes while the cashier desk runs: in the local run modes every
// order paid more than CleanMins minutes ago is finished here; in the cloud service mode the cloud is asked to
// release the shop's paid tables. Then the program's working memory is trimmed. Blocking: runs on a worker.
void CleanPaidTables(int loginModel, int cleanMins);
