#include <gtest/gtest.h>

#include "BundleWorld.h"
#include "bundles/AssetBundleDataBinaryReader.h"
#include "bundles/BundleReadError.h"

using namespace rf;
using bt::Bytes;

namespace {

// Runs the same two steps as a caller would: CreateReader looks at the leading bytes, then Read
// consumes the same stream from its start. Read has to leave the stream closed. The result is null
// when no reader fits, so callers check it before use unless their input surely has one.
std::unique_ptr<AssetBundleDataReader> ReadFile(std::vector<uint8_t> bytes) {
    ByteStream s(std::move(bytes));
    auto reader = AssetBundleManager::CreateReader(s);
    if (reader) reader->Read(s);
    EXPECT_TRUE(s.isClosed() || !reader);
    return reader;
}

// The three records cover two dependencies, none and one, and three export types. The separate
// hash and debugName make a swapped or dropped field show up in the comparison.
std::vector<AssetBundleData> Sample() {
    auto a = bt::Record("ui/main", {"ui/shared", "fx"}, AssetBundleExportType::Root);
    auto b = bt::Record("ui/shared", {}, AssetBundleExportType::Asset);
    auto c = bt::Record("fx", {"ui/shared"}, AssetBundleExportType::Standalone);
    a.hash = "aa11";
    c.debugName = "Effects";
    return {a, b, c};
}

// Compares by position as well as by content, so the order of the records must survive the round
// trip. The function returns void because the ASSERT macros leave it with a plain return.
void ExpectSameIndex(const AssetBundleDataReader& r, const std::vector<AssetBundleData>& want) {
    auto got = r.Records();
    // Has to stop here on a mismatch, since the loop indexes got with the positions of want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i]->debugName, want[i].debugName);
        EXPECT_EQ(got[i]->fullName, want[i].fullName);
        EXPECT_EQ(got[i]->shortName, want[i].shortName);
        EXPECT_EQ(got[i]->hash, want[i].hash);
        EXPECT_EQ(got[i]->compositeType, want[i].compositeType);
        EXPECT_EQ(bt::Names(got[i]->dependencies), bt::Names(want[i].dependencies));
        // Read only fills in the fields; this flag stays false until Analyze runs.
        EXPECT_FALSE(got[i]->isAnalyzed);
        ASSERT_NE(r.GetFullName(want[i].shortName), nullptr);
        EXPECT_EQ(*r.GetFullName(want[i].shortName), want[i].fullName);
        EXPECT_EQ(r.GetAssetBundleInfoByShortName(want[i].shortName), got[i]);
    }
}

struct Bin {
    std::vector<uint8_t> b = Bytes("ABDB");
    Bin& I(int32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bin& S(const std::string& s) {
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bin& Raw(std::initializer_list<uint8_t> bytes) {
        b.insert(b.end(), bytes);
        return *this;
    }
};

}  // namespace

TEST(DependencyFile, BothFormsReadBackWhatWasWritten) {
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        auto records = Sample();
        auto bytes = binary ? AssetBundleDataWriter::WriteBinary(records)
                            : AssetBundleDataWriter::WriteText(records);
        auto reader = ReadFile(bytes);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(dynamic_cast<AssetBundleDataBinaryReader*>(reader.get()) != nullptr, binary);
        ExpectSameIndex(*reader, records);
        EXPECT_EQ(reader->GetAssetBundleInfo("nothing"), nullptr);
        EXPECT_EQ(reader->GetFullName("nothing"), nullptr);
        EXPECT_EQ(reader->GetAssetBundleInfoByShortName("nothing"), nullptr);
    }
}

TEST(DependencyFile, TextLineEndsAndByteOrderMarkReadTheSame) {
    const std::string body = "dbg\nfull\nshort\nh\n3\n1\ndep\nend\n";
    const std::string forms[] = {
        "ABDT\r\n" + body,
        "ABDT\n" + body,  // one-character line ends keep the first record intact
        "\xEF\xBB\xBF"
        "ABDT\r\n" +
            body,
        "ABDT\r" + std::string("dbg\rfull\rshort\rh\r3\r1\rdep\rend"),
        "ABDT\r\ndbg\r\nfull\r\nshort\r\nh\r\n3\r\n1\r\ndep\r\nend",  // no line end at the very end
    };
    for (const std::string& f : forms) {
        SCOPED_TRACE(f);
        auto r = ReadFile(Bytes(f));
        ASSERT_NE(r, nullptr);
        auto d = r->GetAssetBundleInfo("full");
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->debugName, "dbg");
        EXPECT_EQ(d->shortName, "short");
        EXPECT_EQ(d->compositeType, AssetBundleExportType::RootAsset);
        EXPECT_EQ(bt::Names(d->dependencies), std::vector<std::string>{"dep"});
    }
}

TEST(DependencyFile, TextEdgeCases) {
    // Only the header and an empty line: an empty index, as the writer writes it; with
    // records the writer ends them with an empty line too.
    EXPECT_TRUE(ReadFile(Bytes("ABDT\r\n\r\n"))->infoMap().empty());
    EXPECT_EQ(AssetBundleDataWriter::WriteText({}), Bytes("ABDT\r\n\r\n"));
    std::vector<uint8_t> written = AssetBundleDataWriter::WriteText(Sample());
    EXPECT_EQ(std::string(written.end() - 5, written.end()), "-\r\n\r\n");
    // A record without dependencies still has its closing line, which may hold anything;
    // an empty line where a record would start ends the index.
    auto r = ReadFile(
        Bytes("ABDT\r\na\nA\ns\nh\n1\n0\nx y z\nb\nB\ns\nh2\n2\n0\n\n\nc\nC\nt\nh\n1\n0\n-\n"));
    ASSERT_EQ(r->infoMap().size(), 2u);
    EXPECT_TRUE(r->GetAssetBundleInfo("A")->dependencies.empty());
    // Two records with one short name: the first keeps it, each full name its own record.
    EXPECT_EQ(*r->GetFullName("s"), "A");
    EXPECT_EQ(r->GetAssetBundleInfo("B")->hash, "h2");
    EXPECT_EQ(r->GetAssetBundleInfo("C"), nullptr);
    // A second record with the same full name replaces the first, in its place.
    auto dup =
        ReadFile(Bytes("ABDT\r\na\nA\ns\n1\n1\n0\n-\nb\nB\nt\n2\n1\n0\n-\nc\nA\nu\n3\n4\n0\n-\n"));
    auto recs = dup->Records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0]->debugName, "c");
    EXPECT_EQ(recs[0]->compositeType, AssetBundleExportType::Standalone);
    EXPECT_EQ(recs[1]->fullName, "B");
}

TEST(DependencyFile, TextFaultsNameTheLine) {
    struct Case {
        const char* file;
        size_t line;
        const char* what;
    } cases[] = {
        {"ABDT\r\nd\nf\n", 4, "no shortName"},
        {"ABDT\r\nd\nf\ns\nh\n", 6, "no compositeType"},
        {"ABDT\r\nd\nf\ns\nh\nx1\n0\n-\n", 6,
         "compositeType \"x1\" is not a 32-bit decimal integer"},
        {"ABDT\r\nd\nf\ns\nh\n1\n\n-\n", 7, "dependency count \"\" is not"},
        {"ABDT\r\nd\nf\ns\nh\n1\n1.5\n-\n", 7, "dependency count \"1.5\""},
        {"ABDT\r\nd\nf\ns\nh\n1\n99999999999\n", 7, "is not a 32-bit"},
        {"ABDT\r\nd\nf\ns\nh\n1\n-2\n", 7, "dependency count -2 is negative"},
        {"ABDT\r\nd\nf\ns\nh\n1\n2000000000\nx\n", 9, "no dependency line"},
        {"ABDT\r\nd\nf\ns\nh\n1\n1\nx\n", 9, "no closing line"},
        {"ABDTxx\nd\n", 1, "expected the end of the line after \"ABDT\""},
        // Cut to 5 or 6 bytes: the tag and its line end, or part of it, and nothing after.
        {"ABDT\r", 2, "the file ends after \"ABDT\" (an empty index has an empty line after it"},
        {"ABDT\r\n", 2, "the file ends after \"ABDT\""},
        {"\xEF\xBB\xBF"
         "ABDT\n",
         2, "the file ends after \"ABDT\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        AssetBundleDataReader r;
        ByteStream s(Bytes(c.file));
        try {
            r.Read(s);
            ADD_FAILURE() << "no error";
        } catch (const BundleReadError& e) {
            EXPECT_EQ(e.unit, BundleReadError::Unit::Line);
            EXPECT_EQ(e.position, c.line);
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("line " + std::to_string(c.line) + ": ", 0), 0u)
                << e.what();
        }
        EXPECT_TRUE(s.isClosed());
    }
    // Numbers take surrounding blanks and a sign, as written by hand.
    auto r = ReadFile(Bytes("ABDT\r\nd\nf\ns\nh\n +2 \n\t0\n-\n"));
    EXPECT_EQ(r->GetAssetBundleInfo("f")->compositeType, AssetBundleExportType::Root);
}

TEST(DependencyFile, BinaryFaultsNameTheByte) {
    struct Case {
        const char* label;
        std::vector<uint8_t> file;
        size_t offset;
        const char* what;
    } cases[] = {
        {"tag only", Bin().b, 4, "ends inside the name-table size"},
        {"negative table", Bin().I(-1).b, 4, "name-table size -1 is negative"},
        {"table larger than file", Bin().I(1000000).S("a").b, 4, "larger than the 2 bytes left"},
        {"name longer than file", Bin().I(1).Raw({100, 'a', 'b'}).b, 8,
         "length 100 is larger than the 2 bytes left"},
        {"length of six bytes", Bin().I(1).Raw({0xff, 0xff, 0xff, 0xff, 0x8f, 0x01}).b, 8,
         "longer than 5 bytes"},
        {"length above int32", Bin().I(1).Raw({0xff, 0xff, 0xff, 0xff, 0x7f}).b, 8,
         "above 2^31 - 1"},
        {"full-name index out of range", Bin().I(1).S("A").S("dbg").I(1).b, 14,
         "fullName index 1 is outside"},
        {"negative index", Bin().I(1).S("A").S("dbg").I(-3).b, 14, "index -3 is outside"},
        {"cut inside the hash", Bin().I(1).S("A").S("d").I(0).S("s").Raw({5, 'x'}).b, 18,
         "larger than the 1 bytes left"},
        {"dependency count beyond the file",
         Bin().I(1).S("A").S("d").I(0).S("s").S("h").I(1).I(1 << 30).I(0).b, 24,
         "dependency count 1073741824 needs"},
        {"dependency index out of range",
         Bin().I(1).S("A").S("d").I(0).S("s").S("h").I(1).I(1).I(7).b, 28,
         "dependency index 7 is outside"},
        {"record cut short", Bin().I(1).S("A").S("d").I(0).S("s").S("h").I(1).Raw({0, 0}).b, 24,
         "ends inside the dependency count"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AssetBundleDataBinaryReader r;
        ByteStream s(c.file);
        try {
            r.Read(s);
            ADD_FAILURE() << "no error";
        } catch (const BundleReadError& e) {
            EXPECT_EQ(e.unit, BundleReadError::Unit::Byte);
            EXPECT_EQ(e.position, c.offset) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
        EXPECT_TRUE(s.isClosed());
    }
    // Without the tag the reader stays empty and raises nothing.
    AssetBundleDataBinaryReader r;
    ByteStream s(Bytes("ABDX\x01\x00\x00\x00"));
    r.Read(s);
    EXPECT_TRUE(r.infoMap().empty());
}

TEST(DependencyFile, ChoiceOfReader) {
    struct Case {
        const char* label;
        std::string file;
        bool reader;
        bool binary;
    } cases[] = {
        {"four bytes, whatever they hold", "ABDT", false, false},
        {"no ABD", "XBDT\r\n\r\n", false, false},
        {"fourth character neither T nor B", "ABDQ\r\n\r\n", true, true},
        {"text", "ABDT\r\n\r\n", true, false},
        {"text with a byte-order mark",
         "\xEF\xBB\xBF"
         "ABDT\r\n\r\n",
         true, false},
        {"binary", std::string("ABDB\0\0\0\0", 8), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ByteStream s(Bytes(c.file));
        auto r = AssetBundleManager::CreateReader(s);
        EXPECT_EQ(r != nullptr, c.reader);
        EXPECT_EQ(s.position(), 0u);
        if (r) {
            EXPECT_EQ(dynamic_cast<AssetBundleDataBinaryReader*>(r.get()) != nullptr, c.binary);
            r->Read(s);
            EXPECT_TRUE(r->infoMap().empty());
        }
    }
}

TEST(DependencyFile, AnalyzeLinksRecordsAndEndsCycles) {
    auto r =
        ReadFile(Bytes("ABDT\r\n"
                       "a\nA\na\nh\n1\n2\nB\nMISSING\n-\n"
                       "b\nB\nb\nh\n1\n1\nA\n-\n"
                       "c\nC\nc\nh\n1\n1\nC\n-\n"));
    r->Analyze();
    auto a = r->GetAssetBundleInfo("A"), b = r->GetAssetBundleInfo("B"),
         c = r->GetAssetBundleInfo("C");
    for (auto* d : {a.get(), b.get(), c.get()}) {
        EXPECT_TRUE(d->isAnalyzed);
        ASSERT_TRUE(d->dependList.has_value());
        EXPECT_EQ(d->dependList->size(), d->dependencies.size());
    }
    EXPECT_EQ((*a->dependList)[0].lock(), b);
    EXPECT_TRUE((*a->dependList)[1].expired());  // no record of that name
    EXPECT_EQ((*b->dependList)[0].lock(), a);
    EXPECT_EQ((*c->dependList)[0].lock(), c);
}

TEST(DependencyFile, AnalyzeFollowsALongChain) {
    // Each record depends on the next, in the reverse of the order they are visited.
    std::vector<AssetBundleData> recs;
    // B0 depends on B1 and so on up to B4999, which has no dependency. A walk that called itself
    // for each link would nest 5000 deep here.
    for (int i = 0; i < 5000; ++i) {
        AssetBundleData d;
        d.debugName = d.shortName = "b" + std::to_string(i);
        d.fullName = "B" + std::to_string(i);
        if (i + 1 < 5000) d.dependencies.emplace_back("B" + std::to_string(i + 1));
        recs.push_back(d);
    }
    auto r = ReadFile(AssetBundleDataWriter::WriteBinary(recs));
    r->Analyze();
    // Samples the first link, one in the middle and the last one, 4998 to 4999.
    for (int i : {0, 2500, 4998})
        EXPECT_EQ((*r->GetAssetBundleInfo("B" + std::to_string(i))->dependList)[0].lock(),
                  r->GetAssetBundleInfo("B" + std::to_string(i + 1)));
}

TEST(DependencyFile, WriterRefusesWhatCouldNotBeReadBack) {
    // A name with a line break would be read back as two lines and shift the fields after it.
    auto r = bt::Record("a");
    r.fullName = "two\nlines";
    EXPECT_THROW(AssetBundleDataWriter::WriteText({r}), std::invalid_argument);
    // debugName is the first line of a record, and an empty line there ends the index, so this
    // record and those after it would be lost.
    auto e = bt::Record("b");
    e.debugName = "";
    EXPECT_THROW(AssetBundleDataWriter::WriteText({e}), std::invalid_argument);
}
