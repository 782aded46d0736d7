/*
 * Saves window placements through QSettingsPlacementStore and reads each back with a fresh store,
 * after pointing QSettings' native user-scope files at a temporary folder so no real settings are
 * touched.
 */
#include "fakes/TemporaryFolder.h"
#include "platform/linux/QSettingsPlacementStore.h"
#include "platform/linux/QtText.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace tally {
namespace {

TEST(PlacementStoreTest, RoundTripUnderTheVendorAndProductNames) {
    test::TemporaryFolder folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       toQString(folder.path().string()));
    QSettingsPlacementStore store;
    EXPECT_FALSE(store.load()); // nothing stored yet
    // The second placement has a negative coordinate and a false flag, so a lost sign or boolean
    // would show.
    const std::vector<WindowPlacement> placements = {{12, 34, true}, {-80, 1500, false}};
    for (const WindowPlacement& placement : placements) {
        store.save(placement);
        EXPECT_EQ(QSettingsPlacementStore().load(), std::optional<WindowPlacement>(placement));
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Grey-Heron" / "Tally Lamp 2.conf"));
}

} // namespace
} // namespace tally
