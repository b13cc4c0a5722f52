// The win screen, naming the completed level; from level 5 on it offers, until used once, a
// button that opens the game's social page.
#pragma once

#include <string>

#include "ui/UIFramework.h"
#include "ui/UIHandlerHost.h"

namespace rf {

class UIText;

class UIGameWinView : public ComponentOf<UIGameWinView, UIFramework>, public UIHandlerHost {
public:
    Ref<UIText> m_txtComplete;
    Ref<SceneObject> m_instagram;  // the social-page button

    void Show(int level);
    // Opens the social page (the remote "url_instargam", by default the config's) once.
    void onClickInstagram();
    // The social page address of the run's config file.
    static std::string SocialPage(Services& run);

    bool RunHandler(std::string_view name, int arg) override;
    bool HasHandler(std::string_view name) const override;
    void Fields(FieldVisitor& v) override;
};

}  // namespace rf
