# Run by CPack on the staged files before it packs them: strips the programs and the print
# module as Debian's dh_strip does, with the compiler's .comment and .note sections, which a plain strip leaves in place.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*"
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/libexec/fangxia/*"
    "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/*/fangxia/*")
if(NOT programs)
    message(FATAL_ERROR "strip.cmake: no program staged in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
execute_process(
    COMMAND ${CPACK_FANGXIA_STRIP} --remove-section=.comment --remove-section=.note
        --strip-unneeded ${programs}
    COMMAND_ERROR_IS_FATAL ANY)
