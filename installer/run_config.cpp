#include "installer/ixo_mgr.h"

void IxoMgr::ReadRunConfig() {}
void IxoMgr::WriteRunConfig() {}
void IxoMgr::DeleteRunConfig() {}
void IxoMgr::SetSelectLang(const std::wstring& code) { runConfig.SelectLang = code; }
