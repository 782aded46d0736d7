// The module tallylamp-skins.so: libzip, mapped only once an archive is unpacked.
#include "platform/linux/LibZipSkinStore.h"

extern "C" __attribute__((visibility("default"))) tally::SkinStore* tallylamp_make_skin_store() {
    return new tally::LibZipSkinStore();
}
