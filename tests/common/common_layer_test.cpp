#include <gtest/gtest.h>

#include <cmath>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "common/codec.h"
#include "common/keys.h"
#include "common/layout.h"
#include "common/numtext.h"
#include "common/appfolder.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"
#include "common/replacefile.h"
#include "common/textlines.h"
#include "support/descriptor_limit.h"
#include "support/io_faults.h"
#include "support/tempdir.h"

namespace konshu {
namespace {

using testing::TempDir;

TEST(Codec, RoundTripKeepsCp932OnlyCharacters) {
  // ～ (FULLWIDTH TILDE) and ① exist in CP932 but not in plain Shift_JIS.
  const std::string utf8 = "中山競馬場 ～ ①ｱｲｳ ABC";
  std::string cp = Utf8ToCp932(utf8);
  EXPECT_EQ(cp.substr(0, 2), "\x92\x86");   // 中
  EXPECT_NE(cp.find("\x81\x60"), std::string::npos);  // ～ in CP932
  EXPECT_EQ(Cp932ToUtf8(cp), utf8);
  EXPECT_EQ(Utf8ToCp932(Cp932ToUtf8(cp)), cp);
}

TEST(Codec, UnmappableInputIsMarkedNotLost) {
  EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x90\x8E" "b"), "a?b");  // a horse emoji has no CP932 form
  EXPECT_EQ(Cp932ToUtf8(std::string("a\x81", 2)), "a\xEF\xBF\xBD");  // cut double-byte character
}

Layout SmallLayout() {
  return Layout("Small", 20,
                {{"Type", 1, 2},
                 {"Id", 3, 6, 1, {{"Year", 0, 4}, {"No", 4, 2}}},
                 {"Prize", 9, 3, 2},
                 {"", 15, 2},
                 {"Corner", 17, 2, 1, {{"A", 0, 1}, {"B", 1, 1}}},
                 {"Crlf", 19, 2}});
}

TEST(Layout, NamesRepeatsAndGroups) {
  Layout l = SmallLayout();
  EXPECT_EQ(l.Check(), "");
  EXPECT_EQ(l["Id.No"].pos, 7);
  EXPECT_EQ(l.At("Prize", 1).pos, 12);
  EXPECT_EQ(l["Prize[1]"].width, 3);
  EXPECT_FALSE(l.Has("Prize"));
  EXPECT_THROW(l["Nothing"], std::out_of_range);
}

TEST(Layout, CheckFindsGapsOverlapsAndWrongSize) {
  struct Case {
    std::vector<LayoutRow> rows;
    int size;
    std::string fragment;
  };
  std::vector<Case> cases = {
      {{{"A", 1, 2}, {"B", 4, 2}}, 5, "starts at 4, expected 3"},
      {{{"A", 1, 2}, {"B", 2, 2}}, 3, "starts at 2, expected 3"},
      {{{"A", 1, 2}, {"B", 3, 2}}, 5, "add up to 4 bytes, expected 5"},
      {{{"G", 1, 4, 1, {{"X", 0, 1}, {"Y", 2, 2}}}}, 4, "offset 2, expected 1"},
      {{{"G", 1, 4, 1, {{"X", 0, 1}, {"Y", 1, 2}}}}, 4, "members fill 3 of 4"},
  };
  for (const Case& c : cases) {
    Layout l("T", c.size, c.rows);
    EXPECT_NE(l.Check().find(c.fragment), std::string::npos) << l.Check();
  }
}

TEST(Layout, ExtractFieldPadsShortInput) {
  EXPECT_EQ(ExtractField("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(ExtractField("ABCDEF", 5, 4), "EF  ");
  EXPECT_EQ(ExtractField("ABC", 10, 2), "  ");
  EXPECT_EQ(ExtractField("", 1, 3), "   ");
}

TEST(Layout, FieldBytesViewWhatAShortInputHolds) {
  EXPECT_EQ(FieldBytes("ABCDEF", Field{2, 3}), "BCD");
  EXPECT_EQ(FieldBytes("ABCDEF", Field{5, 4}), "EF");
  EXPECT_EQ(FieldBytes("ABC", Field{10, 2}), "");
  EXPECT_EQ(FieldBytes("ABC", Field{0, 2}), "");
  // A short field written from it reads as the padded copy did.
  std::string rec(6, 'x');
  PutField(rec, Field{1, 4}, FieldBytes("ABCDEF", Field{5, 4}));
  EXPECT_EQ(rec, "EF  xx");
}

TEST(Layout, ElementsOfARepeatedFieldAndTheNameOfAPlace) {
  const Layout l = SmallLayout();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(l.At("Prize", 0).Element(i).pos, l.At("Prize", i).pos);
    EXPECT_EQ(l.At("Prize", 0).Element(i).width, l.At("Prize", i).width);
  }
  EXPECT_EQ(l.NameOf(l.At("Prize", 1)), "Prize[1]");
  EXPECT_EQ(l.NameOf(l["Corner.B"]), "Corner.B");
  EXPECT_EQ(l.NameOf(Field{15, 2}), "");  // a run of bytes without a name
}

TEST(Layout, RecordFillsBlanksCutsLongValuesAndKeepsUnsetZero) {
  Layout l = SmallLayout();
  Record r(l);
  EXPECT_EQ(r.bytes(), std::string(20, '\0'));
  r.Set("Id.Year", "20");
  EXPECT_EQ(r.View("Id.Year"), "20  ");
  r.Set("Type", "RAX");
  EXPECT_EQ(r.View("Type"), "RA");
  EXPECT_EQ(r.View("Id.No"), std::string(2, '\0'));

  Record shortRec(l, "RA2026");
  EXPECT_EQ(shortRec.View("Id.Year"), "2026");
  EXPECT_EQ(shortRec.View("Id.No"), "  ");
  EXPECT_EQ(shortRec.bytes().size(), 20u);
}

TEST(Layout, AssignTakesBytesAsTheConstructorDoesAndClearGivesZeroBytes) {
  Layout l = SmallLayout();
  Record r(l, std::string(20, 'x'));
  r.Assign("RA2026");
  EXPECT_EQ(r.bytes(), "RA2026" + std::string(14, ' '));
  r.Assign(std::string(25, 'y'));
  EXPECT_EQ(r.bytes(), std::string(20, 'y'));
  r.Clear();
  EXPECT_EQ(r.bytes(), std::string(20, '\0'));
}

TEST(Layout, CopyFieldsByNameCutsToTheTargetWidth) {
  Layout wide("Wide", 6, {{"A", 1, 2}, {"Total", 3, 4}});
  Layout narrow("Narrow", 5, {{"A", 1, 2}, {"Total", 3, 3}});
  Record from(wide, "XY1234");
  Record to(narrow);
  CopyFieldsByName(from, to);
  EXPECT_EQ(to.bytes(), "XY123");
}

TEST(RecordFile, RandomAccessCountsAndExtends) {
  TempDir dir;
  RecordFile f(dir / "a.dat", 4);
  ASSERT_TRUE(f.opened());
  EXPECT_EQ(f.Count(), 0);
  EXPECT_TRUE(f.Write(3, "CC"));  // past the end: the file grows
  EXPECT_EQ(f.Count(), 3);
  EXPECT_EQ(*f.Read(3), "CC  ");
  EXPECT_TRUE(f.Write(1, "AAAAAAA"));  // cut at the record length
  EXPECT_EQ(*f.Read(1), "AAAA");
  EXPECT_FALSE(f.Read(4).has_value());
  EXPECT_TRUE(f.Append("DDDD"));
  EXPECT_EQ(f.Count(), 4);
}

TEST(RecordFile, MissingFiles) {
  TempDir dir;
  {
    RecordFile shipped(dir / "KYOSOBA.dat", 228, RecordFile::Mode::ReadOnly);
    EXPECT_TRUE(shipped.opened().absent());
    EXPECT_EQ(shipped.Count(), 0);
    EXPECT_FALSE(shipped.Read(1).has_value());
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "KYOSOBA.dat"));  // never created
  RecordFile week(dir / "RATHISWEEKN.dat", 1272);
  EXPECT_EQ(week.Count(), 0);
}

TEST(RecordFile, PartialLastRecordIsNotCountedButReadsPadded) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "p.dat", "ABCDEF"));
  RecordFile f(dir / "p.dat", 4, RecordFile::Mode::ReadOnly);
  EXPECT_EQ(f.Count(), 1);
  EXPECT_EQ(*f.Read(2), "EF  ");
}

TEST(RecordFile, AReadBufferHoldsOnlyTheLastFileItRead) {
  TempDir dir;
  const std::string large(100000, 'a'), larger(300000, 'c');
  ASSERT_TRUE(WriteFileBytes(dir / "large.dat", large));
  ASSERT_TRUE(WriteFileBytes(dir / "small.dat", "bc"));
  ASSERT_TRUE(WriteFileBytes(dir / "empty.dat", ""));
  ASSERT_TRUE(WriteFileBytes(dir / "larger.dat", larger));
  ReadBuffer buffer;
  EXPECT_TRUE(buffer.Read(dir / "large.dat"));
  EXPECT_EQ(buffer.view(), large);
  EXPECT_TRUE(buffer.Read(dir / "small.dat"));
  EXPECT_EQ(buffer.view(), "bc");
  EXPECT_TRUE(buffer.Read(dir / "empty.dat"));
  EXPECT_EQ(buffer.view(), "");
  EXPECT_TRUE(buffer.Read(dir / "larger.dat"));
  EXPECT_EQ(buffer.view(), larger);
  EXPECT_FALSE(buffer.Read(dir / "missing.dat"));
  EXPECT_EQ(buffer.view(), "");
  // A folder is no file, for the buffer as for a whole read.
  std::filesystem::create_directories(dir / "folder.dat");
  EXPECT_FALSE(buffer.Read(dir / "folder.dat"));
  EXPECT_FALSE(ReadFileBytes(dir / "folder.dat").has_value());
  EXPECT_EQ(ReadFileBytes(dir / "larger.dat"), larger);
}

TEST(RecordFile, RecordsReadThroughOneBufferAreEachFilesOwn) {
  TempDir dir;
  // The long file first: what it left in the buffer must never show in the
  // short file's records, nor past the end of a file.
  std::string longer;
  for (char c = 'A'; c <= 'Z'; ++c) longer += std::string(4, c);
  ASSERT_TRUE(WriteFileBytes(dir / "long.dat", longer));
  ASSERT_TRUE(WriteFileBytes(dir / "short.dat", "wxyzWXY"));  // one record and 3 bytes
  ReadBuffer buffer;
  RecordFile big(dir / "long.dat", 4, RecordFile::Mode::ReadOnly), small(dir / "short.dat", 4, RecordFile::Mode::ReadOnly);
  EXPECT_EQ(big.ReadRecords(1, 26, buffer), longer);
  EXPECT_EQ(big.ReadRecords(25, 2, buffer), "YYYYZZZZ");
  EXPECT_EQ(small.ReadRecords(1, 1, buffer), "wxyz");
  EXPECT_EQ(small.ReadRecords(1, 3, buffer), "wxyzWXY");  // fewer bytes where the file ends
  EXPECT_EQ(small.ReadRecords(3, 1, buffer), std::nullopt);
  EXPECT_EQ(small.ReadRecords(0, 1, buffer), std::nullopt);
  EXPECT_EQ(big.ReadRecords(2, 1, buffer), "BBBB");
}

TEST(RecordFile, EachWholeRecordOfALargeFileInOrder) {
  TempDir dir;
  // 300 records of 1000 bytes are more than one piece of the read; 7 bytes
  // of a partial record follow.
  std::string bytes;
  for (int n = 0; n < 300; ++n) bytes += std::string(1000, static_cast<char>('A' + n % 26)).replace(0, 3, std::to_string(100 + n));
  bytes += "partial";
  ASSERT_TRUE(WriteFileBytes(dir / "r.dat", bytes));
  std::vector<std::string> records;
  // The whole records are handed over, and the cut one is told, never taken
  // for a shorter file.
  EXPECT_EQ(ForEachRecordOf(dir / "r.dat", 1000, [&](std::string_view r) { records.emplace_back(r); }),
            ReadResult::NotWhole(ReadResult::Cut::kPartialRecord));
  ASSERT_EQ(records.size(), 300u);
  for (size_t n = 0; n < records.size(); ++n) EXPECT_EQ(records[n], bytes.substr(n * 1000, 1000)) << n;
  records.clear();
  EXPECT_TRUE(ForEachRecordOf(dir / "missing.dat", 1000, [&](std::string_view r) { records.emplace_back(r); }).absent());
  EXPECT_TRUE(records.empty());
  ASSERT_TRUE(WriteFileBytes(dir / "r.dat", bytes.substr(0, 300 * 1000)));
  EXPECT_TRUE(ForEachRecordOf(dir / "r.dat", 1000, [&](std::string_view r) { records.emplace_back(r); }));
  EXPECT_EQ(records.size(), 300u);
}

TEST(TextLines, QuotedAndPlainForms) {
  EXPECT_EQ(QuotedLine({LineField::Text("RC"), LineField::Number("12"), LineField::Text("A,B")}), "\"RC\",12,\"A,B\"");
  EXPECT_EQ(PlainLine({"a", "b", ""}), "a,b,");
  EXPECT_EQ(SplitLine("\"RC\",12,\"A,B\",x\r"), (std::vector<std::string>{"RC", "12", "A,B", "x"}));
  EXPECT_EQ(SplitLines("a\r\nb\nc"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(SplitLines("a\r\n"), (std::vector<std::string>{"a"}));
}

TEST(TextLines, InputValuesKeepBlanksInsideQuotes) {
  EXPECT_EQ(SplitInputValues("\"A1  \", 12.5,3\r\n\" x\"\n7"),
            (std::vector<std::string>{"A1  ", "12.5", "3", " x", "7"}));
  EXPECT_EQ(SplitInputValues("1,\r\n2"), (std::vector<std::string>{"1", "", "2"}));
  EXPECT_TRUE(SplitInputValues("").empty());
}

TEST(TextLines, WriterEndsLinesWithCrLfAndAppends) {
  TempDir dir;
  {
    LineWriter w(dir / "t.txt", LineWriter::Mode::Truncate);
    w.WriteLine("one");
  }
  {
    LineWriter w(dir / "t.txt", LineWriter::Mode::Append);
    w.WriteLine("two");
  }
  EXPECT_EQ(*ReadFileBytes(dir / "t.txt"), "one\r\ntwo\r\n");
}

TEST(Paths, CaseInsensitiveLookup) {
  TempDir dir;
  std::filesystem::create_directories(dir / "OPTION1N");
  ASSERT_TRUE(WriteFileBytes(dir / "OPTION1N" / "QA1DirtTotalData201901N2025.dat", "x"));
  EXPECT_EQ(ResolveInFolder(dir.path(), "option1n\\QA1DIRTTotalData201901N2025.dat"),
            dir / "OPTION1N" / "QA1DirtTotalData201901N2025.dat");
  // A missing name comes back as written, under the folders that exist.
  EXPECT_EQ(ResolveInFolder(dir.path(), "Option1n/NEW.dat"), dir / "OPTION1N" / "NEW.dat");
}

// Outside a trusted run nothing of a folder is kept: the program's own new
// files are found by their names in another case, and so is a file another
// program made meanwhile, also right after the program noted one of its own
// (the folder's time need not move on).
TEST(Paths, OutsideARunEveryLookupSeesTheFolderAsItIs) {
  TempDir dir;
  const auto kaime = dir / "KAIME";
  std::filesystem::create_directories(kaime);
  EXPECT_EQ(ResolveInFolder(dir.path(), "kaime/a.dat"), kaime / "a.dat");
  ASSERT_TRUE(ReplaceFileWhole(kaime / "Made.dat", "x"));
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/MADE.DAT"), kaime / "Made.dat");

  ASSERT_TRUE(WriteFileBytes(kaime / "Other.dat", "another program's"));
  ASSERT_TRUE(ReplaceFileWhole(kaime / "Second.dat", "x"));  // noted by the program
  NoteFileCreated(kaime / "Third.dat");
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/OTHER.dat"), kaime / "Other.dat");
  EXPECT_EQ(ResolveInFolder(dir.path(), "kaime/second.DAT"), kaime / "Second.dat");
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/third.dat"), kaime / "third.dat");  // noted, never made
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/none.dat"), kaime / "none.dat");
}

// The clock and the folders' times the listings kept outside a run go by,
// played by a test instead of waited for: every folder looked up (whatever
// the program's own code asks stat of) has its own identity but was last
// changed at `stamp` (whole seconds when its
// nanoseconds are 0, as a file system that keeps no finer ones stamps), and
// the clock reads `now`. Another program's change can be played at the
// moment the lookup reads the clock or takes the folder's times.
class PlayedTimes {
 public:
  PlayedTimes(timespec stamp, timespec now) {
    stamp_ = stamp;
    now_ = now;
    SetListingClockForTesting(Now, Status);
  }
  ~PlayedTimes() {
    SetListingClockForTesting(nullptr, nullptr);
    atClock_ = atTimes_ = nullptr;
  }
  PlayedTimes(const PlayedTimes&) = delete;
  PlayedTimes& operator=(const PlayedTimes&) = delete;

  // The folders change now, and the clock moves on by a tick.
  void Changed() {
    stamp_ = now_;
    now_.tv_nsec += kTickNs;
  }
  void SetNow(timespec now) { now_ = now; }
  void AtClock(std::function<void()> change) { atClock_ = std::move(change); }
  void AtTimes(std::function<void()> change) { atTimes_ = std::move(change); }

  static constexpr long kTickNs = 4000000;

 private:
  static void Run(std::function<void()>& change) {
    if (!change) return;
    std::function<void()> once = std::move(change);
    change = nullptr;
    once();
  }
  static timespec Now() {
    Run(atClock_);
    return now_;
  }
  static int Status(const char* folder, struct stat* st) {
    Run(atTimes_);
    if (::stat(folder, st) != 0) return -1;
    st->st_mtim = stamp_;
    st->st_ctim = stamp_;
    return 0;
  }

  static inline timespec stamp_{};
  static inline timespec now_{};
  static inline std::function<void()> atClock_;
  static inline std::function<void()> atTimes_;
};

// ResolveInFolder while no folder can be listed: a name found comes from a
// kept listing.
std::filesystem::path ResolveFromAKeptListing(const std::filesystem::path& base, std::string_view relative) {
  const testing::DescriptorLimit none(0);  // no folder can be listed
  return ResolveInFolder(base, relative);
}

// Outside a run a listing is used again only while its folder is unchanged:
// one last changed before the clock's tick is listed once for many names it
// does not hold, and a file another program adds or renames then is still
// seen, as is a folder of the same name made anew.
TEST(Paths, OutsideARunAListingIsUsedOnlyWhileItsFolderIsUnchanged) {
  TempDir dir;
  const auto kaime = dir / "KAIME";
  std::filesystem::create_directories(kaime);
  ASSERT_TRUE(WriteFileBytes(kaime / "Old.dat", "x"));
  PlayedTimes times({1700000000, 120000000}, {1700000000, 124000000});
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/OLD.DAT"), kaime / "Old.dat");
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/none.dat"), kaime / "none.dat");
  EXPECT_EQ(ResolveFromAKeptListing(dir.path(), "KAIME/old.dat"), kaime / "Old.dat");

  ASSERT_TRUE(WriteFileBytes(kaime / "Other.dat", "another program's"));
  times.Changed();
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/OTHER.dat"), kaime / "Other.dat");
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/other.DAT"), kaime / "Other.dat");
  EXPECT_EQ(ResolveFromAKeptListing(dir.path(), "KAIME/OTHER.DAT"), kaime / "Other.dat");
  std::filesystem::rename(kaime / "Other.dat", kaime / "Renamed.dat");
  times.Changed();
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/OTHER.dat"), kaime / "OTHER.dat");
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/renamed.DAT"), kaime / "Renamed.dat");

  // A folder of the same name made anew, with the times of the old one.
  EXPECT_EQ(ResolveFromAKeptListing(dir.path(), "KAIME/OLD.dat"), kaime / "Old.dat");
  std::filesystem::rename(kaime, dir / "KAIME.old");
  std::filesystem::create_directories(kaime);
  ASSERT_TRUE(WriteFileBytes(kaime / "New.dat", "x"));
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/NEW.dat"), kaime / "New.dat");
  EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/OLD.dat"), kaime / "OLD.dat");
}

// A listing is kept only when the clock, read before the folder's times
// were taken, had moved on past the folder's last change: a change made
// later in the same tick (the same second, or two, on a file system that
// stamps whole seconds) leaves the times as they were, and must be seen.
TEST(Paths, OutsideARunAListingIsKeptOnlyWhenTheFolderChangedBeforeTheClocksTick) {
  struct Case {
    const char* name;
    timespec stamp;
    timespec now;
    bool kept;
  };
  const Case cases[] = {
      {"changed in this tick", {1000, 200000000}, {1000, 200000000}, false},
      {"changed a tick ago", {1000, 200000000}, {1000, 204000000}, true},
      {"changed in an earlier second", {999, 900000000}, {1000, 100000000}, true},
      {"whole seconds, the same second", {1000, 0}, {1000, 700000000}, false},
      {"whole seconds, the next second", {1000, 0}, {1001, 500000000}, false},
      {"whole seconds, two seconds on", {1000, 0}, {1002, 999999999}, false},
      {"whole seconds, past two seconds", {1000, 0}, {1003, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir / "Data.TXT", "x"));
    const PlayedTimes times(c.stamp, c.now);
    EXPECT_EQ(ResolveInFolder(dir.path(), "NEW.dat"), dir / "NEW.dat");
    EXPECT_EQ(ResolveFromAKeptListing(dir.path(), "DATA.txt"), c.kept ? dir / "Data.TXT" : dir / "DATA.txt");
    if (c.kept) continue;
    ASSERT_TRUE(WriteFileBytes(dir / "New.dat", "another program's, in the same tick"));
    EXPECT_EQ(ResolveInFolder(dir.path(), "NEW.dat"), dir / "New.dat");
  }
}

// A file another program adds in the same tick as the folder's last change,
// while a lookup lists the folder, with this process then stalled past the
// tick (past two seconds on whole-second stamps), is seen by the next
// lookup whatever moment it came at.
TEST(Paths, OutsideARunAFileAddedWhileTheFolderIsListedIsSeen) {
  struct Case {
    const char* name;
    timespec stamp;
    timespec stalledUntil;
    bool atClock;  // else while the folder's times are taken
  };
  const Case cases[] = {
      {"while the clock is read", {1000, 200000000}, {1000, 204000000}, true},
      {"while the times are taken", {1000, 200000000}, {1000, 204000000}, false},
      {"whole seconds, while the clock is read", {1000, 0}, {1003, 0}, true},
      {"whole seconds, while the times are taken", {1000, 0}, {1003, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PlayedTimes times(c.stamp, c.stamp);  // the folder changed in this tick
    const auto addLate = [&] {
      ASSERT_TRUE(WriteFileBytes(dir / "Late.dat", "another program's, stamped in the same tick"));
      times.SetNow(c.stalledUntil);
    };
    if (c.atClock) {
      times.AtClock(addLate);
    } else {
      times.AtTimes(addLate);
    }
    EXPECT_EQ(ResolveInFolder(dir.path(), "EARLY.dat"), dir / "EARLY.dat");
    EXPECT_EQ(ResolveInFolder(dir.path(), "LATE.dat"), dir / "Late.dat");
  }
}

// A listing taken before a run (the window's load step) is not trusted in
// the run: a file added in between is seen under any case, and what the run
// listed is dropped at its end, so the next run sees a file added after it.
TEST(Paths, ARunTrustsOnlyTheListingsItTook) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "RATHISWEEKN.dat", "x"));
  EXPECT_EQ(ResolveInFolder(dir.path(), "SERIALTIME.dat"), dir / "SERIALTIME.dat");  // lists the folder
  EXPECT_EQ(ResolveInFolder(dir.path(), "rathisweekn.DAT"), dir / "RATHISWEEKN.dat");
  ASSERT_TRUE(WriteFileBytes(dir / "website.INI", "site_address=a"));
  {
    const TrustedListings run;
    EXPECT_EQ(KnownInListing(dir / "website.INI"), KnownEntry::kFile);
    EXPECT_EQ(ResolveInFolder(dir.path(), "WEBSITE.ini"), dir / "website.INI");
    ASSERT_TRUE(ReplaceFileWhole(dir / "RACEID.txt", "made by the run"));
    EXPECT_EQ(KnownInListing(dir / "RACEID.txt"), KnownEntry::kFile);
  }
  ASSERT_TRUE(std::filesystem::remove(dir / "website.INI"));
  ASSERT_TRUE(WriteFileBytes(dir / "Website.Ini", "site_address=b"));
  ASSERT_TRUE(WriteFileBytes(dir / "Later.dat", "another program's"));
  {
    const TrustedListings next;
    EXPECT_EQ(KnownInListing(dir / "website.INI"), KnownEntry::kAbsent);
    EXPECT_EQ(KnownInListing(dir / "Website.Ini"), KnownEntry::kFile);
    EXPECT_EQ(ResolveInFolder(dir.path(), "WEBSITE.ini"), dir / "Website.Ini");
    EXPECT_EQ(ResolveInFolder(dir.path(), "LATER.DAT"), dir / "Later.dat");
    {
      const TrustedListings inner;  // a nested scope keeps the run's listings
    }
    ASSERT_TRUE(WriteFileBytes(dir / "During.dat", "another program's, during the run"));
    EXPECT_EQ(KnownInListing(dir / "During.dat"), KnownEntry::kAbsent);
  }
  EXPECT_EQ(KnownInListing(dir / "During.dat"), KnownEntry::kUnknown);
  EXPECT_EQ(ResolveInFolder(dir.path(), "DURING.dat"), dir / "During.dat");
}

// A listing that failed counts for nothing: the name is taken as written
// meanwhile, and the folder is listed again at the next lookup, in a run or
// not.
TEST(Paths, AFailedListingIsNotKept) {
  // A clock past the folders' last change: a listing taken outside a run
  // is kept.
  const PlayedTimes times({1000, 200000000}, {1000, 204000000});
  for (const bool inRun : {false, true}) {
    SCOPED_TRACE(inRun ? "in a run" : "outside a run");
    TempDir dir;  // never listed before
    ASSERT_TRUE(WriteFileBytes(dir / "Data.TXT", "x"));
    std::optional<TrustedListings> run;
    if (inRun) run.emplace();
    std::filesystem::path duringFailure;
    KnownEntry knownDuringFailure = KnownEntry::kFile;
    {
      const testing::DescriptorLimit none(0);
      duringFailure = ResolveInFolder(dir.path(), "DATA.txt");
      knownDuringFailure = KnownInListing(dir / "Data.TXT");
    }
    EXPECT_EQ(duringFailure, dir / "DATA.txt");
    EXPECT_EQ(knownDuringFailure, KnownEntry::kUnknown);
    EXPECT_EQ(ResolveInFolder(dir.path(), "DATA.txt"), dir / "Data.TXT");
    if (inRun) {
      EXPECT_EQ(KnownInListing(dir / "Data.TXT"), KnownEntry::kFile);
    }
  }
  // An index of a folder that could not be listed asks for each name.
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "Data.TXT", "x"));
  std::optional<FolderIndex> index;
  {
    const testing::DescriptorLimit none(0);
    index.emplace(dir.path());
  }
  EXPECT_EQ(index->Resolve("data.txt"), dir / "Data.TXT");
  EXPECT_EQ(index->Resolve("new.txt"), dir / "new.txt");
}

// While listings are trusted, names and replacements are answered from the
// listing taken at the first lookup and the program's own notes: a stale
// temporary and a folder in a file's place are still seen, and a file made by
// another program meanwhile only once the scope has ended.
TEST(Paths, TrustedListingsAnswerFromTheListing) {
  TempDir dir;
  const auto kaime = dir / "KAIME";
  std::filesystem::create_directories(kaime / "Folder.dat");
  ASSERT_TRUE(WriteFileBytes(kaime / "Old.dat", "old"));
  ASSERT_TRUE(WriteFileBytes(kaime / "New.dat.tmp", "left by a killed job"));
  {
    const TrustedListings trusted;
    EXPECT_EQ(ResolveInFolder(dir.path(), "kaime/old.DAT"), kaime / "Old.dat");
    EXPECT_EQ(KnownInListing(kaime / "old.dat"), KnownEntry::kAbsent);  // only Old.dat is there
    EXPECT_EQ(KnownInListing(kaime / "Folder.dat"), KnownEntry::kFolder);

    ASSERT_TRUE(ReplaceFileWhole(kaime / "Old.dat", "replaced"));
    ASSERT_TRUE(ReplaceFileWhole(kaime / "New.dat", "new"));
    EXPECT_FALSE(ReplaceFileWhole(kaime / "Folder.dat", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(kaime / "Folder.dat"));
    EXPECT_EQ(ReadFileBytes(kaime / "Old.dat"), "replaced");
    EXPECT_EQ(ReadFileBytes(kaime / "New.dat"), "new");
    EXPECT_FALSE(std::filesystem::exists(kaime / "New.dat.tmp"));
    EXPECT_FALSE(std::filesystem::exists(kaime / "Old.dat.tmp"));
    EXPECT_EQ(ResolveInFolder(dir.path(), "KAIME/NEW.DAT"), kaime / "New.dat");
    EXPECT_EQ(KnownInListing(kaime / "New.dat.tmp"), KnownEntry::kAbsent);

    // A folder put in a listed file's place behind the program's back is
    // not swapped away.
    ASSERT_TRUE(std::filesystem::remove(kaime / "New.dat"));
    std::filesystem::create_directory(kaime / "New.dat");
    EXPECT_FALSE(ReplaceFileWhole(kaime / "New.dat", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(kaime / "New.dat"));
    EXPECT_FALSE(std::filesystem::exists(kaime / "New.dat.tmp"));

    ASSERT_TRUE(WriteFileBytes(kaime / "Other.dat", "another program's"));
    EXPECT_EQ(ResolveInFolder(dir.path(), "kaime/OTHER.dat"), kaime / "OTHER.dat");
  }
  EXPECT_EQ(KnownInListing(kaime / "Other.dat"), KnownEntry::kUnknown);
  EXPECT_EQ(ResolveInFolder(dir.path(), "kaime/OTHER.dat"), kaime / "Other.dat");
}

// Names that differ only in case: the exact one is taken, as without trust.
TEST(Paths, TrustedListingsWithNamesDifferingInCase) {
  TempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir / "A.dat", "upper"));
  ASSERT_TRUE(WriteFileBytes(dir / "a.dat", "lower"));
  const TrustedListings trusted;
  EXPECT_EQ(KnownInListing(dir / "a.dat"), KnownEntry::kUnknown);
  EXPECT_EQ(ResolveInFolder(dir.path(), "a.dat"), dir / "a.dat");
  EXPECT_EQ(ResolveInFolder(dir.path(), "A.dat"), dir / "A.dat");
  ASSERT_TRUE(ReplaceFileWhole(dir / "a.dat", "new"));
  EXPECT_EQ(ReadFileBytes(dir / "A.dat"), "upper");
  EXPECT_EQ(ReadFileBytes(dir / "a.dat"), "new");
}

TEST(Paths, AppFolderHasTrailingSeparator) {
  TempDir dir;
  AppFolder::Set(dir.path());
  EXPECT_EQ(AppFolder::Get(), dir.path().string() + "/");
  EXPECT_EQ(AppFile("RACE"), dir / "RACE");
  EXPECT_EQ(SafeFileNamePart("..\\a/b"), "..ab");
  EXPECT_EQ(SafeFileNamePart(".."), "");
}

TEST(Keys, RaceIdParts) {
  auto id = JvRaceId::FromText("2026121206050311");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->RaceKey(), "202612120611");
  EXPECT_EQ(id->VenueDayKey(), "20261212060503");
  EXPECT_FALSE(JvRaceId::FromText("20261212060503"));
  EXPECT_FALSE(JvRaceId::FromText("2026121206050a11"));
  EXPECT_TRUE(IsPedigreeNo("2019104321"));
  EXPECT_FALSE(IsPedigreeNo("201910432 "));
  EXPECT_FALSE(IsPedigreeNo("../../etc1"));
}

TEST(NumText, WholePartIsFloor) {
  EXPECT_EQ(WholePart(-3.0103), -4);  // a cast would give -3
  EXPECT_EQ(WholePart(12.999), 12);
  EXPECT_EQ(WholeText(-4), "-4");
  EXPECT_EQ(BlankSignedText(5), " 5");
  EXPECT_EQ(BlankSignedText(-3), "-3");
}

TEST(NumText, CheckedWholePartOnlyOfWhatAWholeNumberHolds) {
  EXPECT_EQ(CheckedWholePart(-3.0103), -4);
  EXPECT_EQ(CheckedWholePart(-9223372036854775808.0), std::numeric_limits<int64_t>::min());
  for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), 9223372036854775808.0, -9.3e18})
    EXPECT_EQ(CheckedWholePart(v), std::nullopt) << v;
}

// A value no whole number holds is never converted to one: where it is taken
// to be a number, it fails the unit it came from.
TEST(NumText, WholePartOfWhatNoWholeNumberHoldsThrows) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), 1e20, -1e20, std::numeric_limits<double>::infinity()})
    EXPECT_THROW((void)WholePart(v), std::range_error) << v;
}

TEST(NumText, LastTwoCharactersOfABlankSignedNumber) {
  EXPECT_EQ(RightChars(BlankSignedText(5), 2), " 5");
  EXPECT_EQ(RightChars(BlankSignedText(123), 2), "23");
}

TEST(NumText, SpeedDigitsAndPadding) {
  EXPECT_EQ(SpeedDigits(60.0f), "6000000");
  EXPECT_EQ(SpeedDigits(5.5f), "0550000");
  EXPECT_EQ(SpeedDigits(0.0f), "0000000");
  EXPECT_EQ(SpeedDigits(123.4f), "2340000");  // 123.4f is 123.4000015..., and 100 km/h loses its leading digit
  EXPECT_EQ(ZeroPadded(7, 3), "007");
  EXPECT_EQ(ZeroPadded(12345, 3), "12345");
}

TEST(NumText, SingleTextIsShortest) {
  struct Case {
    float v;
    const char* text;
  } cases[] = {{60.5f, "60.5"}, {0.25f, "0.25"}, {12.0f, "12"}, {-1.5f, "-1.5"}, {0.1f, "0.1"},
               {57.123456f, "57.12346"}, {1234567.0f, "1234567"}, {0.0f, "0"}, {0.000123f, "0.000123"}};
  for (const Case& c : cases) EXPECT_EQ(SingleText(c.v), c.text) << c.v;
}

TEST(NumText, TwoKindsOfReading) {
  EXPECT_EQ(LeadingNumber("  "), 0.0);
  EXPECT_EQ(LeadingNumber("0345"), 345.0);
  EXPECT_EQ(LeadingNumber("12AB"), 12.0);
  EXPECT_EQ(LeadingNumber(" 1 2"), 12.0);
  EXPECT_EQ(LeadingNumber("-3.5x"), -3.5);
  EXPECT_EQ(LeadingNumber("+42"), 42.0);
  EXPECT_TRUE(std::signbit(LeadingNumber("-0")));
  EXPECT_EQ(LeadingNumber("1234567890123456789"), 1234567890123456789.0);  // past 15 figures
  EXPECT_EQ(WholeNumber(" 42 "), 42);
  EXPECT_EQ(WholeNumber("-7"), -7);
  EXPECT_FALSE(WholeNumber(""));
  EXPECT_FALSE(WholeNumber("  "));
  EXPECT_FALSE(WholeNumber("4A"));
  EXPECT_FALSE(WholeNumber("99999999999999999999"));
}

}  // namespace
}  // namespace konshu
