// Measures the frame rate once, on the first launch after installation, and lowers the
// rendering quality level by one step when too many samples are slow. Also starts every
// launch with a score of 0.
#pragma once

#include "platform/Scene.h"

namespace rf {

class QualitySwitcher : public ComponentOf<QualitySwitcher> {
public:
    float m_delayTime = 4;     // seconds after start before the first sample
    float m_analyzeTime = 12;  // seconds of sampling after the first sample
    int m_minFPS = 28;         // a sample below this frame rate is low
    int m_numMinimals = 10;    // low samples that lower the quality
    int m_counterMins = 0;     // low samples so far
    float m_startTime = 0;     // game clock at the first sample

    // One sample (every 0.3 s while the test runs).
    void proc();
    // 1 / the last frame's duration, truncated.
    int CalcFPS() const;

    void Start() override;
    void Fields(FieldVisitor& v) override;
    std::string Validate() const override;
};

}  // namespace rf
