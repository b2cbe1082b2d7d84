#pragma once
// The names of the week's files in the application folder, and the reader of
// the week's number lists.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileresult.h"

namespace konshu::weekfiles {

// Step 1: the delivered records.
inline constexpr const char* kRaces = "RATHISWEEKN.dat";
inline constexpr const char* kRunners = "SETHISWEEKN.dat";
inline constexpr const char* kHorseMasters = "UMTHISWEEKN.dat";
inline constexpr const char* kJockeyMasters = "KSTHISWEEKN.dat";
inline constexpr const char* kPayouts = "HRTHISWEEKN.dat";

// Step 2: sorted and merged, with the working copies; the number lists and
// the per-horse runner files.
inline constexpr const char* kSortedRaces = "RATHISWEEKNNEW.dat";
inline constexpr const char* kSortedRacesCopy = "RATHISWEEKNNEWd.dat";
inline constexpr const char* kSortedRunners = "SETHISWEEKNNEW.dat";
inline constexpr const char* kSortedRunnersCopy = "SETHISWEEKNNEWd.dat";
inline constexpr const char* kSortedHorseMasters = "UMTHISWEEKNNEW.dat";
inline constexpr const char* kScratch = "TEMPORARY";
inline constexpr const char* kPedigreeList = "KETTONUMTHISWEEKN.dat";
inline constexpr const char* kDamList = "HAHAHANNUMTHISWEEKN.dat";
inline constexpr const char* kHorseFolder = "UMAGOTOTHISWEEKN";

// Steps 4 and 5.
inline constexpr const char* kRaceKeyList = "RACETHISWEEKN.dat";
inline constexpr const char* kExtendedFolder = "UMAGOTOEXTHISWEEKN";
inline constexpr const char* kShippedJockeyMasters = "OPTION1N/KS20190101NEW.dat";

// The per-horse runner file of a pedigree number, relative to the application folder.
std::string HorseFileName(std::string_view pedigreeNo);

// What every record of the file of `pedigreeNo` carries (the runner
// record's kind and its pedigree number), as the readers check it; the
// marks view `pedigreeNo`.
RecordMarks HorseFileMarks(std::string_view pedigreeNo);
// Whether `bytes`, all the file of `pedigreeNo` holds, are whole runner
// records of that horse, each ending in CR LF and carrying its marks:
// nullopt when they are, otherwise why not, for the caller to put after the
// file's name, as "（長さがレコードの倍数ではありません）". A horse's runner
// file holds its horse's pedigree number in every record: the first record
// that does not is told by whose it is, as "（他の馬 2020100009 の
// レコードがあります）" (as a power cut can leave a file whose space held
// another's), or, for the horse's number in a record that is no runner
// record, "（種別の違うレコードがあります）".
std::optional<std::string> HorseFileProblem(std::string_view pedigreeNo, std::string_view bytes);

// The values of a number list (one quoted value per line), as written;
// nullopt when the file cannot be read whole.
std::optional<std::vector<std::string>> ReadNumberList(const std::filesystem::path& path);
// The values of a number list read whole: each line's values, and an empty
// value for a line that holds none (an empty line, or blanks), so that no
// line goes unseen: a reader names a value that is no number it can use.
std::vector<std::string> NumberListValues(std::string_view text);

// True when the sorted horse-master file of the application folder `folder`
// holds a record: step 2 found horses, so an empty horse list (made from the
// same records) means the list, not the week, is wrong.
bool SortedFilesNameHorses(const std::filesystem::path& folder);

}  // namespace konshu::weekfiles
