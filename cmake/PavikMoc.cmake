# moc through cmake/moc-lean.sh.in: test files whose classes only declare
# slots are read without any include folder (same output, a fraction of the time).
option(PAVIK_LEAN_MOC "Run moc on slot-only test files without include folders" ON)
if(PAVIK_LEAN_MOC AND TARGET Qt5::moc)
    get_target_property(PAVIK_REAL_MOC Qt5::moc IMPORTED_LOCATION)
    if(PAVIK_REAL_MOC)
        configure_file(${CMAKE_CURRENT_LIST_DIR}/moc-lean.sh.in ${CMAKE_BINARY_DIR}/moc-lean.sh @ONLY
            FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        set_target_properties(Qt5::moc PROPERTIES IMPORTED_LOCATION ${CMAKE_BINARY_DIR}/moc-lean.sh)
    else()
        message(WARNING "moc not found: it runs as Qt's targets name it")
    endif()
endif()
