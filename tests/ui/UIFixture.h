// What the screen tests share: an in-memory preference store, a browser that writes down
// what it was asked to open, the game's two addresses, the remote settings at their defaults,
// and helpers to build widgets under a canvas.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/RecordingBrowser.h"
#include "fixtures/TraceCapture.h"
#include "platform/Config.h"
#include "platform/Device.h"
#include "platform/Prefs.h"
#include "platform/RemoteSettings.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Widgets.h"
#include "state/GlobalDataCenter.h"

namespace rf::test {

inline const char* kStorePage = "https://store.example/ringfall";
inline const char* kSocialPage = "https://social.example/ringfall";

struct UIFixture : ::testing::Test {
    Scene scene;
    Services& run = scene.services();
    GlobalDataCenter::RunScope open{run};
    std::vector<std::string> opened;  // addresses the browser was asked to open
    GlobalDataCenter* data = nullptr;

    void SetUp() override {
        data = GlobalDataCenter::Instance();
        Device::Install(run, std::make_unique<RecordingBrowser>(&opened));
        Device::SetScreenSize(run, 1080, 1920);
        Config::Set(run, Config::kStorePage, kStorePage);
        Config::Set(run, Config::kSocialPage, kSocialPage);
    }

    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) scene.Frame(dt, dt);
    }
    // An object under parent with a rectangle at pos (top-left corner) of size, reference pixels.
    SceneObject* Widget(const char* name, SceneObject* parent, Vec2 pos = {0, 0},
                        Vec2 size = {100, 100}) {
        SceneObject* o = scene.CreateObject(name, parent);
        RectTransform* rt = o->Add<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return o;
    }
};

}  // namespace rf::test
