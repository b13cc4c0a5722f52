// What survives a restart, read from and written to the run's preference store on every
// access (each write flushed at once; flags stored as int 0/1), plus values that live as long
// as the run.
#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace rf {

class Services;

class GlobalDataCenter {
public:
    using Clock = std::chrono::system_clock;

    // The single instance, made on first use after Open: it reads and writes the open run's
    // preference store and remote settings. Throws std::logic_error when no run is open.
    static GlobalDataCenter* Instance();
    // Binds the class to a run's services (the runner does, at the start of a run; tests with
    // a scene of their own too), closing the run bound before. Close, at the run's end, deletes
    // the instance and forgets the services when they are still bound, so that nothing of the
    // run stays reachable through the class.
    static void Open(Services& run);
    static void Close(Services& run);
    // Open for as long as it lives (tests, tools and benchmarks that play a scene); it must go
    // before the services do.
    class RunScope {
    public:
        explicit RunScope(Services& run) : run_(run) { Open(run); }
        ~RunScope() { Close(run_); }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        Services& run_;
    };

    // Typed values of the store (keys, defaults and ranges in GlobalDataCenter.cpp). A value
    // outside what the game can have written is clamped when read and when written: the level
    // to 1..1000000, scores, best score, coins and counters to 0..1000000000.
    int coins() const;
    void coins(int v);
    int level() const;  // current level, from 1
    void level(int v);
    int scores() const;  // score of the run in progress
    void scores(int v);
    int bestScores() const;
    void bestScores(int v);  // stores v only when it beats the stored best
    int adCounter() const;
    void adCounter(int v);
    bool muteSFX() const;
    void muteSFX(bool v);
    bool muteVibro() const;
    void muteVibro(bool v);
    int RewardedCount() const;
    void RewardedCount(int v);

    // Takes need coins when there are enough; false (nothing changed) otherwise.
    bool SpendCoins(int need);

    // Named countdowns: the end time is stored as local date-time text under "timer_" + name.
    void SetTimer(const std::string& name, int seconds);
    // Seconds until the end (negative once passed); 0 for a timer never set.
    int GetTimer(const std::string& name) const;
    bool HasTimer(const std::string& name) const;

    // Stores the first-launch day on the first launch and reads it back into _firstStart.
    void Load();
    // Whole days since midnight of the first-launch day.
    int DaysFromStart() const;

    // Values that live as long as the run.
    void SetTempVar(const std::string& name, std::any v);
    bool HasTempVar(const std::string& name) const;
    std::any GetTempVar(const std::string& name) const;  // empty when absent
    // Throws std::bad_any_cast when the stored value is not an int.
    int GetTempVarInt(const std::string& name, int default_int) const;
    // Throws std::bad_any_cast when the stored value is not a float.
    float GetTempVarFloat(const std::string& name, float default_float) const;

    // Adds addValue to the stored int (0 when absent), stopping at the ends of int; stores
    // and returns it.
    int ParamIncInt(const std::string& name, int addValue);
    bool HasParam(const std::string& name) const;
    void SetParam(const std::string& name, int value);
    void SetParam(const std::string& name, const std::string& value);
    void SetParam(const std::string& name, const char* value) {
        SetParam(name, std::string(value));
    }
    void SetParam(const std::string& name, float value);
    int GetParamInt(const std::string& name, int defValue) const;
    float GetParamFloat(const std::string& name, float defValue) const;
    std::string GetParamStr(const std::string& name, const std::string& defValue) const;

    // ---- remote settings: each read asks the remote settings service; nothing is kept here.
    // The remote value of that type under name, or defaultValue.
    int GetRemoteInt(const std::string& name, int defaultValue) const;
    float GetRemoteFloat(const std::string& name, float defaultValue) const;
    bool GetRemoteBool(const std::string& name, bool defaultValue) const;
    std::string GetRemoteStr(const std::string& name, const std::string& defaultValue) const;
    // Whether a fetch has brought the server's settings in this run.
    bool IsRemoteSettingsUpdated() const;
    // The service's completion notification, subscribed when the instance is made.
    void RemoteSettingsCompleted(bool wasUpdatedFromServer, bool settingsChanged,
                                 int serverResponse);
    // A notification that the settings were updated; nothing subscribes it.
    void RemoteSettingsUpdated();

    // The local clock; tests replace it. Null restores the system clock.
    static void SetClock(std::function<Clock::time_point()> now);
    static Clock::time_point Now();
    // Stops the run's own clock at t for the rest of the run (a replay's runs at the date it
    // was recorded on), whatever the clock above says.
    static void FixRunClock(Services& run, Clock::time_point t);

    // Text forms of the stored dates (local time).
    static std::string FormatLongDate(Clock::time_point t);  // "Tuesday, 14 May 2024"
    static std::string FormatDateTime(Clock::time_point t);  // "2024-05-14 18:03:27"
    // False when text is not in the form its formatter writes, or names a year before 1824
    // or after 2116.
    static bool ParseLongDate(const std::string& text, Clock::time_point& out);
    static bool ParseDateTime(const std::string& text, Clock::time_point& out);

    Clock::time_point firstStart() const { return _firstStart; }

    ~GlobalDataCenter();
    GlobalDataCenter(const GlobalDataCenter&) = delete;
    GlobalDataCenter& operator=(const GlobalDataCenter&) = delete;

private:
    explicit GlobalDataCenter(Services& run);
    // The run's clock: the fixed one, else Now().
    Clock::time_point RunNow() const;

    Services& _run;
    std::map<std::string, std::any> _tempVars;
    Clock::time_point _firstStart;
    int _remoteHandler = 0;
    static GlobalDataCenter* _instance;
    static Services* _openRun;
};

}  // namespace rf
