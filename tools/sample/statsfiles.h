#pragma once
// The shipped statistics files of OPTION1N and the shipped jockey master,
// keyed on the sample world: KYOSOBA.dat, STALLION.dat, MARE.dat,
// HAHAUMA.dat, KISHUSEISEI.dat, CHOKYOSEISEI.dat, HNSKOPTION1N.dat,
// NANDAIFLOPTION1N.dat and KS20190101NEW.dat.
#include <filesystem>
#include <string>

#include "sample/world.h"

namespace konshu::sample {

// A rate of 5 % to 45 % as six digits of percent x 1000 (21.5 % -> "021500").
std::string RateDigits(double fraction);

// Writes the files into `option1nDir`. False when a file cannot be written.
bool WriteStatisticsFiles(const World& world, const std::filesystem::path& option1nDir);

}  // namespace konshu::sample
