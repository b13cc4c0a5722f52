#include "ui/QualitySwitcher.h"

#include <cmath>

#include "platform/Device.h"
#include "platform/Registry.h"
#include "state/GlobalDataCenter.h"
#include "ui/UIController.h"

namespace rf {

RF_COMPONENT(QualitySwitcher);

namespace {
constexpr const char* kTestedKey = "quality_test";
constexpr float kSampleEvery = 0.3f;  // seconds

void Out(const std::string& line) {
    if (UIController* ui = UIController::Instance()) ui->DebugOut(line);
}
}  // namespace

void QualitySwitcher::Start() {
    GlobalDataCenter* data = GlobalDataCenter::Instance();
    if (data->GetParamInt(kTestedKey, 0) == 0) {
        Out("quality_test // START");
        sceneObject()->scene()->InvokeRepeating(
            this, [this] { proc(); }, m_delayTime, kSampleEvery);
        m_startTime = scene()->time() + m_delayTime;
    }
    // Stored at once, so the test runs on the first launch only, even one cut short.
    data->SetParam(kTestedKey, 1);
    data->scores(0);
}

int QualitySwitcher::CalcFPS() const {
    double dt = scene()->deltaTime();
    // A frame of exactly 1/28 s, rounded to a float, is 27.9999... by division: the
    // tolerance lets a frame time of N frames a second read as N.
    return dt > 0 ? static_cast<int>(1 / dt + 1e-3) : 0;
}

void QualitySwitcher::proc() {
    Scene* scene = sceneObject()->scene();
    int fps = CalcFPS();
    if (fps < m_minFPS) {
        m_counterMins += 1;
        Out("min FPS " + std::to_string(fps));
        if (m_counterMins >= m_numMinimals) {
            Device::SetQualityLevel(services(), Device::qualityLevel(services()) - 1);
            scene->CancelInvoke(this);
            Out("change Quality LevelConfig");
            Out("dev_model " + Device::model(services()) + " / dev_name " +
                Device::name(services()));
        }
    }
    if (scene->time() - m_startTime > m_analyzeTime) scene->CancelInvoke(this);
}

void QualitySwitcher::Fields(FieldVisitor& v) {
    Field(v, "m_delayTime", m_delayTime);
    Field(v, "m_analyzeTime", m_analyzeTime);
    Field(v, "m_minFPS", m_minFPS);
    Field(v, "m_numMinimals", m_numMinimals);
}

std::string QualitySwitcher::Validate() const {
    // A count below 1 would lower the quality at the first slow frame; no time to sample
    // would end the test before its first sample.
    if (!(m_delayTime >= 0) || !std::isfinite(m_delayTime))
        return "m_delayTime must not be negative";
    if (!(m_analyzeTime > 0) || !std::isfinite(m_analyzeTime))
        return "m_analyzeTime must be a number of seconds above 0";
    if (m_minFPS < 1) return "m_minFPS must be at least 1";
    if (m_numMinimals < 1) return "m_numMinimals must be at least 1";
    return {};
}

}  // namespace rf
