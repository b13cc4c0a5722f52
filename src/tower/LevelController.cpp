#include "tower/LevelController.h"

#include <algorithm>
#include <cmath>

#include "ball/EnemyCollision.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/Trace.h"
#include "platform/Registry.h"
#include "tower/Enemy.h"
#include "tower/FinishPark.h"

namespace rf {

RF_COMPONENT(LevelController);

namespace {
// Loop levels grow by two rings a level from this length up to the ceiling.
constexpr int kLoopLengthStart = 100;
constexpr int kLoopLengthMax = 200;
// A ring is patterned (carries the stretch's wall mask) with this chance in percent when
// the stretch's mode is 0.
constexpr int kPatternedChance = 60;
// The finish top is white blended this far towards the ball colour.
constexpr float kFinishTint = 0.4f;

// Objects made while one is alive do not wake until Scene::WakeTree reaches them.
struct DeferredWake {
    Scene& scene;
    explicit DeferredWake(Scene& s) : scene(s) { scene.BeginDeferredWake(); }
    ~DeferredWake() { scene.EndDeferredWake(); }
    DeferredWake(const DeferredWake&) = delete;
    DeferredWake& operator=(const DeferredWake&) = delete;
};
}  // namespace

void LevelController::Awake() {
    for (int i = 0; i < kMaskLength; ++i) m_mask.push_back(0);
}

int LevelController::Build(int iLevel, const EnemySkinColor& enemySkinColor, SceneObject* shape) {
    m_currShape = shape;
    Clear();
    EnemyConfig& cfg = GetSettings(iLevel);
    Vec3 last;
    ColorRGBA c1 = enemySkinColor.colObj1, c2 = enemySkinColor.colObj2, cW = enemySkinColor.colWall;
    if (cfg.startEmpty > 0) BuildSector(0, cfg.startEmpty, cfg.length, iLevel, 0, c1, c2, cW);
    int pos = cfg.startEmpty;
    while (pos < cfg.length) {
        int n = std::min(scene()->random().Range(0, cfg.sectorLenRandom), cfg.length - pos);
        if (n > 0) last = BuildSector(pos, n, cfg.length, iLevel, cfg.fillMain, c1, c2, cW);
        int m = std::min(scene()->random().Range(cfg.sectorLenMin, cfg.sectorLenMax),
                         cfg.length - pos - n);
        if (m > 0) last = BuildSector(pos + n, m, cfg.length, iLevel, cfg.sectorFill, c1, c2, cW);
        // A record that breaks its limits (Validate) must still end the loop.
        pos += std::max(n + std::max(m, 0), 1);
    }
    FinishPark* finish =
        CreateFinish(last + Vec3{0, -m_offset, 0},
                     Lerp(ColorRGBA::white(), enemySkinColor.colBall, kFinishTint));
    if (finish)
        finish->m_confettiColors = {enemySkinColor.colBall, enemySkinColor.colObj1,
                                    enemySkinColor.colObj2, enemySkinColor.colObj3};
    if (m_objCylinder) {
        float u = m_offset * static_cast<float>(cfg.length + 4);
        m_objCylinder->SetLocalScale({1, u / 2, 1});
        m_objCylinder->SetLocalPosition({0, 3 * m_offset - u / 2, 0});
    }
    if (Trace::On() && m_objCore) {
        // What the tower holds, for reports of how hard the level is: dark segments, all
        // segments and rings with at least one dark segment.
        int dark = 0, segments = 0, darkRings = 0;
        for (size_t i = 0; i < m_objCore->childCount(); ++i) {
            Enemy* ring = m_objCore->child(i)->Get<Enemy>();
            if (!ring) continue;
            int d = 0;
            for (const auto& part : ring->m_parts) d += part && part->isBoss;
            dark += d;
            segments += static_cast<int>(ring->m_parts.size());
            darkRings += d > 0;
        }
        Trace::Emit("build", {{"level", iLevel},
                              {"rings", cfg.length},
                              {"dark", dark},
                              {"segments", segments},
                              {"darkRings", darkRings}});
    }
    return cfg.length;
}

void LevelController::UpdateVisible() {
    if (!m_objCore) return;
    for (size_t i = 0; i < m_objCore->childCount(); ++i) {
        SceneObject* c = m_objCore->child(i);
        if (!c->activeSelf()) {
            c->SetActive(true);
            return;
        }
    }
}

Vec3 LevelController::TopFigurePos() const {
    if (!m_objCore) return {};
    for (size_t i = 0; i < m_objCore->childCount(); ++i) {
        SceneObject* c = m_objCore->child(i);
        if (c->activeSelf() && c->childCount() > 0 && !c->IsDestroyed()) return c->position();
    }
    return {};
}

void LevelController::HideUnvisible() {
    if (!m_objCore) return;
    for (size_t i = kVisibleRings; i < m_objCore->childCount(); ++i)
        m_objCore->child(i)->SetActive(false);
}

void LevelController::Clear() {
    if (!m_objCore) return;
    // At once, so that the new tower's rings are the core's only children, and freed at once,
    // so that they are made in the old tower's memory: a tall tower made while the old one
    // still lies in memory takes up to twice as long. Build runs from the game's flow (a
    // restart), never from the tower's own code.
    Scene* scene = m_objCore->scene();
    while (m_objCore->childCount() > 0)
        scene->DestroyAndFree(m_objCore->child(m_objCore->childCount() - 1));
}

EnemyConfig& LevelController::GetSettings(int i) {
    const int S = static_cast<int>(m_settings.size());
    const int L = static_cast<int>(m_seetingsLoop.size());
    if (m_selectLevel >= 0) {
        if (m_selectLevel < S) return m_settings[static_cast<size_t>(m_selectLevel)];
        if (m_selectLevel - S < L) return m_seetingsLoop[static_cast<size_t>(m_selectLevel - S)];
        Log::Warning("m_selectLevel " + std::to_string(m_selectLevel) +
                     " names no settings record");
    }
    if (i < 2 * S && S > 0) {
        int k = (i / 2) % S;
        if (k < 0) k += S;  // a negative stored level still picks a record
        Log::Warning("SN= " + std::to_string(k));
        return m_settings[static_cast<size_t>(k)];
    }
    if (L == 0) {
        // Validate rejects this; a builder made in code still gets a sound tower.
        static EnemyConfig fallback;
        fallback = EnemyConfig{};
        return fallback;
    }
    int k = i - 2 * S;
    EnemyConfig& rec = m_seetingsLoop[static_cast<size_t>(k % L)];
    rec.length = std::clamp(kLoopLengthStart + 2 * k, kLoopLengthStart, kLoopLengthMax);
    return rec;
}

Vec3 LevelController::BuildSector(int i, int len, int fullLen, int levelNum, int fill, ColorRGBA c1,
                                  ColorRGBA c2, ColorRGBA cW) {
    Vec3 last;
    Enemy* shape = m_currShape ? m_currShape->Get<Enemy>() : nullptr;
    int parts = shape ? shape->m_numParts : 0;
    float depth = static_cast<float>(i) / static_cast<float>(fullLen);
    FillArrayWall(m_mask, parts, fill, depth);
    int mode = scene()->random().Range(0, 3);
    for (int j = 0; j < len; ++j) {
        int k = i + j;
        ColorRGBA colour = Lerp(c1, c2, static_cast<float>(k) / static_cast<float>(fullLen - 1));
        Enemy* ring = CreateFigure({0, -static_cast<float>(k) * m_offset, 0},
                                   static_cast<float>(k) * m_rotateStep, k < kVisibleRings);
        bool plain;
        if (mode == 0)
            plain = scene()->random().Range(0, 100) >= kPatternedChance;
        else
            plain = j % mode != 0;
        if (!ring) continue;
        if (plain) {
            ring->SetWallColor(colour, cW);
        } else {
            ring->m_c1 = colour;
            ring->m_c2 = cW;
            ring->SetWallLay(m_mask);
        }
        SceneObject* o = ring->sceneObject();
        last = o->localPosition();
        o->SetActive(k < kVisibleRings);
        float s = GetScale(k, fullLen, levelNum);
        o->SetLocalScale({s, s, s});
    }
    return last;
}

Enemy* LevelController::CreateFigure(Vec3 pos, float rotate) {
    return CreateFigure(pos, rotate, true);
}

Enemy* LevelController::CreateFigure(Vec3 pos, float rotate, bool active) {
    SceneObject* tmpl = m_prefBrick ? m_prefBrick.get() : m_currShape.get();
    if (!tmpl || !m_objCore) return nullptr;
    Scene* scene = m_objCore->scene();
    if (active) {
        SceneObject* ring = scene->Instantiate(tmpl, m_objCore);  // its Awake builds the segments
        ring->SetLocalPosition(pos);
        ring->SetLocalRotation(FromEuler({0, rotate, 0}));
        Enemy* enemy = ring->Get<Enemy>();
        // While a loader holds wakes back, the ring has not woken yet: build it now so that it
        // can be coloured.
        if (enemy && enemy->m_parts.empty()) enemy->CreateWall();
        return enemy;
    }
    // A ring below the active window is built without waking anything and then hidden, so
    // that its segments join the physics only when UpdateVisible shows it.
    SceneObject* ring = nullptr;
    Enemy* enemy = nullptr;
    {
        DeferredWake defer(*scene);
        ring = scene->Instantiate(tmpl, m_objCore);
        ring->SetLocalPosition(pos);
        ring->SetLocalRotation(FromEuler({0, rotate, 0}));
        enemy = ring->Get<Enemy>();
        if (enemy) enemy->CreateWall();
    }
    ring->SetActive(false);
    scene->WakeTree(ring);  // ends the deferral; nothing in it is active, so nothing wakes yet
    return enemy;
}

FinishPark* LevelController::CreateFinish(Vec3 pos, ColorRGBA col) {
    if (!m_prefFinish || !m_objCore) return nullptr;
    SceneObject* fin = m_objCore->scene()->Instantiate(m_prefFinish, m_objCore);
    fin->SetLocalPosition(pos);
    FinishPark* park = fin->Get<FinishPark>();
    if (park) park->SetColor(col);
    return park;
}

void LevelController::FillArrayWall(std::vector<int>& list, int count, int percFill, float depth) {
    count = std::clamp(count, 0, static_cast<int>(list.size()));  // never past the mask
    int walls = 0;
    for (int s = 0; s < count; ++s) {
        list[static_cast<size_t>(s)] = scene()->random().Range(0, 100) < percFill ? 1 : 0;
        walls += list[static_cast<size_t>(s)];
    }
    if (count > 0 && walls == count) {
        list[static_cast<size_t>(scene()->random().Range(0, count))] = 0;
        walls = count - 1;
    }
    if (depth < 0.5f && count >= 4 && count - walls == 1) {
        Log::Warning("ADD RAND");
        int first = count;
        for (int s = 0; s < count; ++s)
            if (list[static_cast<size_t>(s)] == 0) {
                first = s;
                break;
            }
        int r = first;
        // Up to ten draws over the whole mask for a second opening away from the first.
        for (int draws = 0; draws < 10 && r >= first - 1 && r <= first + 1; ++draws)
            r = scene()->random().Range(0, static_cast<int>(list.size()));
        list[static_cast<size_t>(r)] = 0;
    }
}

float LevelController::GetScale(int i, int count, int level) {
    // The same f and phi for every ring of a level: a generator seeded with the level. The
    // scene's source is re-seeded with the seed read from it, as after a save and restore.
    RandomSource byLevel(level);
    float f = byLevel.Range(0.0f, 10.0f);
    float phi = byLevel.Range(0.0f, kPi);
    RandomSource& random = scene()->random();
    random.SetSeed(random.seed());
    float v = std::sin(phi + (static_cast<float>(i) / static_cast<float>(count)) * kPi * f);
    return 1 - 0.1f * v;
}

void LevelController::Fields(FieldVisitor& v) {
    Field(v, "m_prefBrick", m_prefBrick);
    Field(v, "m_prefFinish", m_prefFinish);
    Field(v, "m_objCylinder", m_objCylinder);
    Field(v, "m_objCore", m_objCore);
    Field(v, "m_selectLevel", m_selectLevel);
    Field(v, "m_offset", m_offset);
    Field(v, "m_rotateStep", m_rotateStep);
    Field(v, "m_settings", m_settings);
    Field(v, "m_seetingsLoop", m_seetingsLoop);
}

std::string LevelController::Validate() const {
    if (!m_objCore) return "m_objCore: the tower core is required";
    if (!m_prefFinish) return "m_prefFinish: the finish platform template is required";
    if (m_settings.empty()) return "m_settings: at least one settings record is needed";
    if (m_seetingsLoop.empty()) return "m_seetingsLoop: at least one settings record is needed";
    // Rings go down the tower one offset apart; none or upwards and the ball never meets them.
    if (!(m_offset > 0) || !std::isfinite(m_offset)) return "m_offset must be a number above 0";
    for (size_t i = 0; i < m_settings.size(); ++i)
        if (std::string e = m_settings[i].Validate(); !e.empty())
            return "m_settings[" + std::to_string(i) + "]: " + e;
    for (size_t i = 0; i < m_seetingsLoop.size(); ++i) {
        if (std::string e = m_seetingsLoop[i].Validate(); !e.empty())
            return "m_seetingsLoop[" + std::to_string(i) + "]: " + e;
    }
    int total = static_cast<int>(m_settings.size() + m_seetingsLoop.size());
    if (m_selectLevel >= total)
        return "m_selectLevel " + std::to_string(m_selectLevel) +
               " names no settings record (there are " + std::to_string(total) + ")";
    if (m_prefBrick) {
        Enemy* e = m_prefBrick->Get<Enemy>();
        if (!e) return "m_prefBrick: the ring template has no Enemy at its root";
    }
    return {};
}

}  // namespace rf
