# One INTERFACE target that every project target links: language level,
# warnings treated as the build's conscience, and Qt strictness defines so
# that the Qt layer cannot fall back on implicit 8-bit string conversions.
add_library(tally_options INTERFACE)
add_library(tally::options ALIAS tally_options)

target_compile_features(tally_options INTERFACE cxx_std_20)

target_compile_options(tally_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast
    $<$<BOOL:${TALLY_WARNINGS_AS_ERRORS}>:-Werror>)

target_compile_definitions(tally_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_FOREACH
    QT_NO_KEYWORDS
    QT_USE_QSTRINGBUILDER
    QT_STRICT_ITERATORS)

# Sanitizer builds of the whole tree, e.g. -DTALLY_SANITIZER=thread or
# -DTALLY_SANITIZER=address (one at a time).
set(TALLY_SANITIZER "" CACHE STRING "Sanitizer to build with: address, thread or empty")
if(TALLY_SANITIZER)
    target_compile_options(tally_options INTERFACE
        -fsanitize=${TALLY_SANITIZER} -fno-omit-frame-pointer)
    target_link_options(tally_options INTERFACE -fsanitize=${TALLY_SANITIZER})
endif()
