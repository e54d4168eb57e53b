#pragma once
// The skin linked into the panel, loaded once per test program, so window
// tests run against the real layouts and language files.
#include "ui/embedded_skin.h"
#include "ui/language_manager.h"
#include "ui/resource_manager.h"

#include <gtest/gtest.h>

namespace kx::test {

// Loads the linked skin and registers the three languages with English
// current. False when the program was built without a skin.
inline bool LoadRealSkin()
{
    static bool loaded = false;
    if (!loaded) {
        const EmbeddedBlob blob = EmbeddedSkin();
        if (blob.size == 0)
            return false;
        const QByteArray zip = QByteArray::fromRawData(blob.data, qsizetype(blob.size));
        if (!ResourceManager::Instance().LoadSkin(zip, QStringLiteral(KX_SKIN_PASSWORD)))
            return false;
        loaded = true;
    }
    LanguageManager &lm = LanguageManager::Instance();
    lm.SetFileReader([](const QString &name, QByteArray &out) { return ResourceManager::Instance().ReadFile(name, out); });
    lm.Clear();
    return lm.AddLanguage("lan/lan_cn.xml", "cn_zh") && lm.AddLanguage("lan/lan_ru.xml", "ru") &&
           lm.AddLanguage("lan/lan_en.xml", "en");
}

} // namespace kx::test
