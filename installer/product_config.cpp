#include "installer/ixo_mgr.h"

bool IxoMgr::LoadLocalXml() { return false; }
