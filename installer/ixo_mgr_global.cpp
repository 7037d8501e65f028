#include "installer/ixo_mgr.h"

// In a file of its own so that a program which never names g_ixoMgr (the test
// programs that build managers of their own) starts no download engine.
IxoMgr g_ixoMgr(CreateEngineDownloadManager);
