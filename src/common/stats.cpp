/*
 * Describes the fixed-length records of the statistics files and of the dam–foal file, and reads
 * them in one shared way: a partial last record is counted, padded with blanks, only when
 * StatsRecordCount rounds it up. ForEachStatsRecord streams a file and ForEachStatsRecordIn walks
 * bytes already in memory. StatsIndex keeps the records and maps each key, the layout's first
 * field, to its first record, while FindStatsRecord scans the file without keeping it.
 * DamFoalIndex holds the dam–foal records as one string and numbers a foal by where it stands
 * after its dam's first record. Layouts and the field table are each built once, on first use.
 */
#include "common/stats.h"

#include <algorithm>

#include "common/fileresult.h"
#include "common/folderlistings.h"
#include "common/recordfile.h"

namespace konshu {

const Layout& RaceHorseStatsLayout() {
  static const Layout layout("RaceHorseStatsRecord", 228,
                             {
                                 {"PedigreeNo", 1, 10},
                                 {"", 11, 12},
                                 {"FlatCount", 23, 6},
                                 {"HurdleCount", 29, 6},
                                 {"FlatAmount", 35, 9},
                                 {"HurdleAmount", 44, 9},
                                 {"", 53, 18},
                                 {"", 71, 156},
                                 {"Crlf", 227, 2},
                             });
  return layout;
}

const Layout& BreedingHorseStatsLayout() {
  static const Layout layout("BreedingHorseStatsRecord", 402,
                             {
                                 {"BreedingNo", 1, 10},
                                 {"", 11, 24},
                                 {"FlatCount", 35, 6},
                                 {"HurdleCount", 41, 6},
                                 {"FlatAmount", 47, 9},
                                 {"HurdleAmount", 56, 9},
                                 {"FlatAmount2", 65, 9},
                                 {"HurdleAmount2", 74, 9},
                                 {"", 83, 36},
                                 {"HurdleValue", 119, 6},
                                 {"TurfBabaValue", 125, 6, 4},
                                 {"DirtBabaValue", 149, 6, 4},
                                 {"HurdleBabaValue", 173, 6, 4},
                                 {"TurfDistanceValue", 197, 6, 3},
                                 {"DirtDistanceValue", 215, 6, 3},
                                 {"", 233, 168},
                                 {"Crlf", 401, 2},
                             });
  return layout;
}

const Layout& PersonStatsLayout() {
  static const Layout layout("PersonStatsRecord", 121,
                             {
                                 {"PersonCode", 1, 5},
                                 {"", 6, 24},
                                 {"TurfValue", 30, 6},
                                 {"DirtValue", 36, 6},
                                 {"HurdleValue", 42, 6},
                                 {"", 48, 42},
                                 {"", 90, 18},
                                 {"", 108, 12},
                                 {"Crlf", 120, 2},
                             });
  return layout;
}

const Layout& DamFoalLayout() {
  static const Layout layout("DamFoalRecord", 22,
                             {
                                 {"DamBreedingNo", 1, 10},
                                 {"FoalPedigreeNo", 11, 10},
                                 {"Crlf", 21, 2},
                             });
  return layout;
}

const StatsFields& StatsFieldsOf() {
  // Built on the first call from the layouts' named fields, so the fields' positions are looked up
  // by name only once.
  static const StatsFields fields = [] {
    StatsFields f;
    const auto counts = [](const Layout& l) {
      return StatsFields::Counts{l["FlatCount"], l["HurdleCount"], l["FlatAmount"], l["HurdleAmount"]};
    };
    f.raceHorse = counts(RaceHorseStatsLayout());
    const Layout& b = BreedingHorseStatsLayout();
    f.breedingHorse = counts(b);
    f.flatAmount2 = b["FlatAmount2"];
    f.hurdleAmount2 = b["HurdleAmount2"];
    f.hurdleValue = b["HurdleValue"];
    f.turfBabaValue = b.At("TurfBabaValue", 0);
    f.dirtBabaValue = b.At("DirtBabaValue", 0);
    f.hurdleBabaValue = b.At("HurdleBabaValue", 0);
    f.turfDistanceValue = b.At("TurfDistanceValue", 0);
    f.dirtDistanceValue = b.At("DirtDistanceValue", 0);
    const Layout& p = PersonStatsLayout();
    f.personTurfValue = p["TurfValue"];
    f.personDirtValue = p["DirtValue"];
    f.personHurdleValue = p["HurdleValue"];
    return f;
  }();
  return fields;
}

// The four record lengths differ, so a file's record length alone picks its layout; any other
// length has none.
const Layout* StatsLayoutForLength(int recordLength) {
  switch (recordLength) {
    case 228:
      return &RaceHorseStatsLayout();
    case 402:
      return &BreedingHorseStatsLayout();
    case 121:
      return &PersonStatsLayout();
    case 22:
      return &DamFoalLayout();
    default:
      return nullptr;
  }
}

// Rounds the record count to nearest, with an exact half going to the even count. For length 228:
// 500 bytes give 2 (rest 44); 600 give 3 (rest 144, over half); 570 give 2 (rest 114, exactly
// half, 2 even); 798 give 4 (3 whole, half rest, 3 odd). A zero or negative size or length gives
// 0.
int64_t StatsRecordCount(int64_t sizeBytes, int recordLength) {
  if (sizeBytes <= 0 || recordLength <= 0) return 0;
  int64_t whole = sizeBytes / recordLength;
  int64_t rest2 = 2 * (sizeBytes % recordLength);
  if (rest2 > recordLength || (rest2 == recordLength && whole % 2 == 1)) ++whole;
  return whole;
}

ReadResult ForEachStatsRecord(const std::filesystem::path& path, int recordLength,
                              const std::function<void(std::string_view)>& each) {
  if (recordLength <= 0) return {};
  const size_t length = static_cast<size_t>(recordLength);
  // Read through a buffer, so that only the records are held.
  std::string tail;
  int64_t whole = 0;
  // The records that fail the CR LF check are still handed over, with the read then not whole;
  // only a partial last record goes to `tail`.
  const ReadResult read = ForEachWholeRecordOf(path, length, [&](std::string_view record) {
    ++whole;
    each(record);
  }, &tail);
  // An unreadable read returns at once, though the records before the failure were already handed
  // to `each`.
  if (read.unreadable()) return read;
  // A last record cut short counts as StatsRecordCount counts it, read with blanks.
  if (StatsRecordCount(whole * recordLength + static_cast<int64_t>(tail.size()), recordLength) > whole) {
    tail.resize(length, ' ');
    each(tail);
  }
  return read;
}

namespace {

// The records `bytes` hold, handed over one by one as the lookups read them.
template <typename Each>
void ForEachStatsRecordIn(std::string_view bytes, int recordLength, Each each) {
  if (recordLength <= 0) return;
  const size_t length = static_cast<size_t>(recordLength);
  const size_t count = static_cast<size_t>(StatsRecordCount(static_cast<int64_t>(bytes.size()), recordLength));
  // StatsRecordCount never gives less than the whole records, so `whole` is the count of complete
  // records; `count` exceeds it by one only when the tail rounds up.
  const size_t whole = std::min(count, bytes.size() / length);
  for (size_t n = 0; n < whole; ++n) each(bytes.substr(n * length, length));
  if (count > whole) {  // a last record cut short, read with blanks
    std::string tail(bytes.substr(whole * length));
    tail.resize(length, ' ');
    each(std::string_view(tail));
  }
}

}  // namespace

std::vector<std::string> StatsRecordsOf(std::string_view bytes, int recordLength) {
  std::vector<std::string> records;
  // The extra slot is for a padded last record.
  if (recordLength > 0) records.reserve(bytes.size() / static_cast<size_t>(recordLength) + 1);
  ForEachStatsRecordIn(bytes, recordLength, [&](std::string_view record) { records.emplace_back(record); });
  return records;
}

ReadResult ReadStatsInput(const std::filesystem::path& path, int recordLength, std::vector<std::string>& records) {
  records.clear();
  const ReadResult read =
      ForEachStatsRecord(path, recordLength, [&](std::string_view record) { records.emplace_back(record); });
  // Clearing here drops the records that were handed over before the read failed, so a failed read
  // leaves the vector empty.
  if (read.unreadable()) records.clear();  // a read that failed gives nothing
  return read;
}

std::vector<std::string> ReadStatsRecords(const std::filesystem::path& path, int recordLength) {
  std::vector<std::string> out;
  (void)ReadStatsInput(path, recordLength, out);  // as the lookups read it, whole or not
  return out;
}

namespace {

// The key field of a statistics layout: its first field.
Field KeyField(const Layout& layout) { return Field{layout.rows().front().pos, layout.rows().front().width}; }

std::string_view KeyOf(std::string_view record, Field key) {
  // `pos` counts from 1. substr stops at the record's end, so a short record gives a short key
  // that matches no key of full width.
  return record.substr(static_cast<size_t>(key.pos - 1), static_cast<size_t>(key.width));
}

}  // namespace

std::optional<Record> FindStatsRecord(const std::filesystem::path& folder, std::string_view relativeName,
                                      const Layout& layout, std::string_view key) {
  const Field keyField = KeyField(layout);
  // A key that is not exactly the key field's width can never match, so no file is read.
  if (key.size() != static_cast<size_t>(keyField.width)) return std::nullopt;
  RecordFile file(ResolveInFolder(folder, relativeName), layout.size(), RecordFile::Mode::ReadOnly);
  if (!file.opened()) return std::nullopt;
  // Counted as the index counts, so a last record that rounds up is read too, padded with blanks
  // by Read.
  const int64_t count = StatsRecordCount(file.SizeBytes(), layout.size());
  for (int64_t n = 1; n <= count; ++n) {
    std::optional<std::string> rec = file.Read(n);
    if (!rec) break;
    // The scan is linear and the first matching record wins, as in StatsIndex.
    if (KeyOf(*rec, keyField) == key) return Record(layout, *rec);
  }
  return std::nullopt;
}

StatsIndex::StatsIndex(const std::filesystem::path& folder, std::string_view relativeName, const Layout& layout)
    : layout_(&layout) {
  const std::filesystem::path path = ResolveInFolder(folder, relativeName);
  result_ = ReadStatsInput(path, layout.size(), records_);
  // A file that is present but not whole still counts as found, with the records that were read.
  found_ = !result_.absent() && !result_.unreadable();
  IndexRecords();
}

StatsIndex::StatsIndex(std::string_view bytes, const Layout& layout)
    : layout_(&layout), found_(true), records_(StatsRecordsOf(bytes, layout.size())) {
  IndexRecords();
}

StatsIndex::StatsIndex(const Layout& layout) : layout_(&layout), found_(true) {}

// Only records whose keys are in `keys` are kept by Add; the other constructors leave allKeys_ as
// it stands.
StatsIndex::StatsIndex(const Layout& layout, std::unordered_set<std::string> keys)
    : layout_(&layout), keys_(std::move(keys)), allKeys_(false), found_(true) {}

void StatsIndex::Add(std::string_view records) {
  const Field keyField = KeyField(*layout_);
  std::string key;
  ForEachStatsRecordIn(records, layout_->size(), [&](std::string_view record) {
    key.assign(KeyOf(record, keyField));
    if (!allKeys_ && keys_.count(key) == 0) return;
    // try_emplace stores the index the record is about to take. Without a key filter every record
    // is kept but the key points to its first. With the filter a repeated key's later records are
    // dropped.
    if (first_.try_emplace(key, records_.size()).second || allKeys_) records_.emplace_back(record);
  });
}

void StatsIndex::IndexRecords() {
  const Field keyField = KeyField(*layout_);
  first_.reserve(records_.size());
  for (size_t i = 0; i < records_.size(); ++i) {
    first_.try_emplace(std::string(KeyOf(records_[i], keyField)), i);  // the earlier record stays
  }
}

const std::string* StatsIndex::FindBytes(std::string_view key) const {
  auto it = first_.find(std::string(key));
  // The pointer lives in records_, so a later Add that grows the vector can invalidate it.
  return it == first_.end() ? nullptr : &records_[it->second];
}

std::optional<Record> StatsIndex::Find(std::string_view key) const {
  const std::string* bytes = FindBytes(key);
  if (!bytes) return std::nullopt;
  return Record(*layout_, *bytes);
}

namespace {

// Order looks at most 21 records from the dam's first record, so the order runs from 01 to 21.
constexpr size_t kFoalWindow = 21;  // records i .. i + 20

// Gives the 1-based position as two digits: offset 0 gives "01" and offset 20 gives "21".
std::string TwoDigits(size_t offset) {
  const size_t n = offset + 1;
  return std::string{static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

DamFoalIndex::DamFoalIndex(const std::filesystem::path& folder) {
  result_ = ForEachStatsRecord(ResolveInFolder(folder, kDamFoalFile), DamFoalLayout().size(),
                               [&](std::string_view rec) { records_ += rec; });
  // A failed read gives no records at all, not those read before the failure.
  if (result_.unreadable()) records_.clear();  // a read that failed gives nothing
  IndexDams();
}

DamFoalIndex DamFoalIndex::Of(std::string bytes) {
  DamFoalIndex index;
  // A last record cut short reads with blanks, as the lookups read it.
  const size_t length = static_cast<size_t>(DamFoalLayout().size());
  const size_t count = static_cast<size_t>(StatsRecordCount(static_cast<int64_t>(bytes.size()), DamFoalLayout().size()));
  // Cuts or pads the bytes to whole records. For length 22: 50 bytes (rest 6) and 55 bytes (rest
  // 11, even count) are cut to 44, while 56 bytes (rest 12) are padded to 66.
  bytes.resize(count * length, ' ');
  index.records_ = std::move(bytes);
  index.IndexDams();
  return index;
}

std::string_view DamFoalIndex::Dam(size_t r) const {
  // The field is looked up once and kept for every later call.
  static const Field dam = DamFoalLayout()["DamBreedingNo"];
  return FieldBytes(std::string_view(records_).substr(r * static_cast<size_t>(DamFoalLayout().size())), dam);
}

std::string_view DamFoalIndex::Foal(size_t r) const {
  static const Field foal = DamFoalLayout()["FoalPedigreeNo"];
  return FieldBytes(std::string_view(records_).substr(r * static_cast<size_t>(DamFoalLayout().size())), foal);
}

void DamFoalIndex::IndexDams() {
  // Records_ holds whole records only, so this count is exact.
  count_ = records_.size() / static_cast<size_t>(DamFoalLayout().size());
  for (size_t i = 0; i < count_; ++i) {
    const std::string_view dam = Dam(i);
    // Only the first record of each run of one dam is indexed. If the same dam comes back in a
    // later run, try_emplace keeps the earlier run.
    if (i > 0 && Dam(i - 1) == dam) continue;  // the dam's group goes on: its first record is known
    firstOfDam_.try_emplace(std::string(dam), i);
  }
}

// The number is the foal's position among the 21 records that start at the dam's first record,
// clipped at the file's end. Found at first + 2, it gives "03"; an unknown dam or a foal not found
// gives "01".
std::string DamFoalIndex::Order(std::string_view pedigreeNo, std::string_view damBreedingNo) const {
  auto it = firstOfDam_.find(std::string(damBreedingNo));
  if (it == firstOfDam_.end()) return "01";
  const size_t first = it->second;
  const size_t last = std::min(count_, first + kFoalWindow);
  for (size_t r = first; r < last; ++r) {
    if (Foal(r) == pedigreeNo) return TwoDigits(r - first);
  }
  return "01";
}

std::string FindDamFoalOrder(const std::filesystem::path& folder, std::string_view pedigreeNo,
                             std::string_view damBreedingNo) {
  // Each call reads the whole dam–foal file again and builds a new index.
  return DamFoalIndex(folder).Order(pedigreeNo, damBreedingNo);
}

}  // namespace konshu
