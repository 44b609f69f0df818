# make install PREFIX=...: the host tools and engines in bin/, the firmware image (built by the
# chip tree; the tool looks for it in ../share/kestrevane beside itself) and the docs in share/.
include(GNUInstallDirs)
install(TARGETS kestrevane kestrevane-sim kestrevane-emu kv-image RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(KV_IMAGE)
    get_filename_component(kv_image_stem "${KV_IMAGE}" NAME_WE)
    get_filename_component(kv_image_dir "${KV_IMAGE}" DIRECTORY)
    install(FILES "${KV_IMAGE}" "${kv_image_dir}/${kv_image_stem}.bin" "${kv_image_dir}/${kv_image_stem}.map"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/kestrevane")
endif()
install(FILES README.md DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrevane")
install(DIRECTORY docs/ DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrevane")
