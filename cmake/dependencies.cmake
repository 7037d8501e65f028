# Outside code, all linked statically: libcurl (Schannel), zlib, minizip, stb_image.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(CURL CONFIG REQUIRED)

find_library(MINIZIP_LIBRARY minizip REQUIRED)
find_path(MINIZIP_INCLUDE_DIR minizip/unzip.h REQUIRED)
add_library(ixo::minizip STATIC IMPORTED GLOBAL)
set_target_properties(ixo::minizip PROPERTIES
    IMPORTED_LOCATION ${MINIZIP_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${MINIZIP_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

# stb_image is a header of Debian's libstb-dev; only its own folder is added,
# never the build machine's /usr/include.
add_library(ixo::stb_image INTERFACE IMPORTED GLOBAL)
set_target_properties(ixo::stb_image PROPERTIES INTERFACE_INCLUDE_DIRECTORIES /usr/include/stb)
