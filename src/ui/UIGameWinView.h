// The win screen, naming the completed level; from level 5 on it offers, until used once, a
// button that opens the game's social page. The card comes in after a beat (the confetti's),
// counts the run's score up and shows the best score, marked when the run beats it.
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
    Ref<UIText> m_txtScore;        // the run's score; its object carries a ParticleController
    Ref<UIText> m_txtBest;         // "BEST n"
    Ref<SceneObject> m_newBest;    // the mark of a new best; its CanvasGroup pops it in
    float m_countTime = 0.8f;      // seconds the score takes at most to count up
    // Seconds the count of scores takes: about twenty points a second, 0.25 s to m_countTime.
    float CountTime(int scores) const;

    // Whether the last Show marked a new best.
    bool newBest() const { return newBest_; }

    void Show(int level);
    // Opens the social page (the remote "url_instargam", by default the config's) once.
    void onClickInstagram();
    // The social page address of the run's config file.
    static std::string SocialPage(Services& run);

    bool RunHandler(std::string_view name, int arg) override;
    bool HasHandler(std::string_view name) const override;
    // The new-best mark pops in once the count is done, then breathes.
    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    bool newBest_ = false;
    float markAt_ = 0;  // game time the mark pops in
};

}  // namespace rf
