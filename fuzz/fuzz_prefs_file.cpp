// The preference store file: the bytes become prefs.db, which the game then opens, reads,
// plays on (a won level, points, a counter, a timer) and closes; a second launch reads it
// back. Any input must give a working store: values in range, never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "drivers/sqlite/SqlitePrefStore.h"
#include "platform/Prefs.h"
#include "platform/Services.h"
#include "state/GlobalDataCenter.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "ringfall-fuzz-prefs-XXXXXX").string();
        return fs::path(mkdtemp(tmpl.data()));
    }();
    const std::string path = (dir / "prefs.db").string();
    for (const auto& e : fs::directory_iterator(dir)) fs::remove_all(e.path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    {
        rf::Services run;
        rf::Prefs::Install(run, rf::Prefs::CreateSqliteStore(path));
        rf::GlobalDataCenter::RunScope open{run};
        rf::GlobalDataCenter* d = rf::GlobalDataCenter::Instance();  // reads the first launch
        int level = d->level();
        if (level < 1 || level > 1000000) std::abort();  // the clamp holds whatever the file says
        d->level(level + 1);
        d->scores(d->scores() + 2);
        d->bestScores(d->scores());
        d->muteSFX(!d->muteSFX());
        d->ParamIncInt("quality_test", 1);
        d->GetParamFloat("init_ads_delay", 1);
        d->GetTimer("bonus");
        d->DaysFromStart();
    }  // the run's end closes the file

    auto again = rf::Prefs::CreateSqliteStore(path);
    again->GetInt("curr_level", 1);
    again->GetString("first_start_day", "");
    return 0;
}
