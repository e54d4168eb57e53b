#include "ui/embedded_skin.h"
#include "ui/resource_manager.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// The archive linked into the panel opens with the password it was packed
// with and serves the main layout; any other password serves nothing.
TEST(EmbeddedSkin, OpensWithThePackingPasswordOnly)
{
    const EmbeddedBlob blob = EmbeddedSkin();
    if (blob.size == 0)
        GTEST_SKIP() << "built without a skin";
    const QByteArray zip = QByteArray::fromRawData(blob.data, qsizetype(blob.size));
    ResourceManager &rm = ResourceManager::Instance();
    ASSERT_TRUE(rm.LoadSkin(zip, QStringLiteral(KX_SKIN_PASSWORD)));
    QByteArray layout;
    EXPECT_TRUE(rm.ReadLayout("XML_MAIN", layout));
    EXPECT_TRUE(layout.contains("<ui"));
    EXPECT_FALSE(rm.LoadSkin(zip, QStringLiteral(KX_SKIN_PASSWORD "-not")));
}

} // namespace
} // namespace kx
