# kelmora_embed_files(<target> <namespace> <files...>)
# Compiles each file into <target> as the bytes of a C++ array, so texts that ship with a module
# (the scripts and pages we write, DESIGN §12) are part of the binary and need no folder at run
# time. For "pages/sdk-core-v40.js" the target gets
#     namespace <namespace> { extern const char sdk_core_v40_js[]; extern const std::size_t sdk_core_v40_js_size; }
# (the array ends with an extra NUL that the size leaves out). The array is made again when the
# file changes.
set(KELMORA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedFile.cmake)

function(kelmora_embed_files target namespace)
    foreach(file ${ARGN})
        get_filename_component(path ${file} ABSOLUTE)
        get_filename_component(name ${file} NAME)
        string(MAKE_C_IDENTIFIER ${name} identifier)
        set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${identifier}.cpp)
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${path} -DOUTPUT=${output} -DNAMESPACE=${namespace}
                    -DIDENTIFIER=${identifier} -P ${KELMORA_EMBED_SCRIPT}
            DEPENDS ${path} ${KELMORA_EMBED_SCRIPT}
            COMMENT "Embedding ${name}" VERBATIM)
        target_sources(${target} PRIVATE ${output})
        # A generated file is no part of a unity batch: its array names are its own anyway.
        set_source_files_properties(${output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()

# kelmora_embed_art(<target> <namespace> <art folder> <image names...>)
# Compiles the art tool's pictures into <target> as Base64 PNG text: for each name, the files
# "<name>.png" and "<name>@2x.png" of the folder (below KELMORA_ART_DIR) become
#     namespace <namespace> { extern const char* const <name>; extern const char* const <name>2x; }
# (the name made a C identifier: "-" and other such characters become "_")
# made again whenever the art is drawn again.
set(KELMORA_EMBED_BASE64_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedBase64.cmake)

function(kelmora_embed_art target namespace folder)
    set(entries "")
    foreach(image ${ARGN})
        # A name that is no C++ identifier ("bttn-close-bw") is made one ("bttn_close_bw").
        string(MAKE_C_IDENTIFIER ${image} identifier)
        list(APPEND entries "${identifier}=${KELMORA_ART_DIR}/${folder}/${image}.png"
                            "${identifier}2x=${KELMORA_ART_DIR}/${folder}/${image}@2x.png")
    endforeach()
    string(REPLACE ";" "|" entries "${entries}")
    set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${namespace}.cpp)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -DENTRIES=${entries} -DOUTPUT=${output} -DNAMESPACE=${namespace}
                -P ${KELMORA_EMBED_BASE64_SCRIPT}
        DEPENDS ${KELMORA_ART_DIR}/.drawn ${KELMORA_EMBED_BASE64_SCRIPT}
        COMMENT "Embedding ${namespace} as Base64" VERBATIM)
    target_sources(${target} PRIVATE ${output})
    set_source_files_properties(${output} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    add_dependencies(${target} kelmora_art_images)
endfunction()
