# The shipped sample collection: its figures over the database the build embeds, and the
# generator reproducing the committed source.
fangxia_add_test(tst_embeddedcollection tst_embeddedcollection.cpp fangxia_store Qt6::Sql Qt6::Test)
target_compile_definitions(tst_embeddedcollection PRIVATE
    FANGXIA_COLLECTION_DB="${CMAKE_BINARY_DIR}/resources/recipes.sqlite"
    FANGXIA_SITE_HOST="${FANGXIA_SITE_HOST}")
# The database is an output of the resources library's build.
add_dependencies(tst_embeddedcollection fangxia_resources)

add_test(NAME collection_regenerates
    COMMAND ${CMAKE_COMMAND}
        -DGENERATOR=$<TARGET_FILE:gencollection>
        -DHOST=${FANGXIA_SITE_HOST}
        -DEXPECTED=${PROJECT_SOURCE_DIR}/resources/recipes.tsv
        -DOUTPUT=${CMAKE_CURRENT_BINARY_DIR}/recipes-regenerated.tsv
        -P ${CMAKE_CURRENT_SOURCE_DIR}/collection_regenerates.cmake)
set_tests_properties(collection_regenerates PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
