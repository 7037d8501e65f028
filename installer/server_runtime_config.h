#pragma once
// The product's runtime configuration as the maker's server sends it
// (<vqrp><downloader><runtime>). Every value stays empty until a reply sets
// it; an empty value means "not sent", so the local product configuration
// applies. Owned by IxoMgr, filled once on the prepare thread.
#include <string>

struct ServerRuntimeConfig {
    std::wstring name;
    std::wstring version;
    std::wstring process_name;
    std::wstring install_url;
    std::wstring download_url;
    std::wstring download_url_with_framework;
    std::wstring download_url_net;
    std::wstring download_url_net_with_framework;
    std::wstring download_url_x64;
    std::wstring download_url_arm64;
    std::wstring banner_url;
    std::wstring oiap_url;
    std::wstring md5;
    std::wstring history_md5_32;
    std::wstring md5_64;
    std::wstring history_md5_64;
    std::wstring md5_arm64;
    std::wstring history_md5_arm64;
    std::wstring filesize;
    std::wstring netfx_minver;
    std::wstring netfxlite_url;
    std::wstring languages;
    std::wstring Url_Jump;
    std::wstring install_error_url;
    std::wstring custom_install_path;
    std::wstring is_allow_install_admin_path;
    std::wstring user_agreement_url;
    std::wstring privacy_agreement_url;
    std::wstring not_support_win32;
    std::wstring download_process_config;
};

// md5, history_md5_32, md5_64, history_md5_64, md5_arm64 and
// history_md5_arm64 joined with ",", empty ones left out.
std::wstring GetServerMd5List(const ServerRuntimeConfig& config);
