// Stamps: generation, own stamps, the expiry date and the purge of expired entries.
#pragma once

#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/trusted_list.h"

int StampCodeLength(int stampSizeIndex); // index 0..3 -> 5..8
int ExpiryDays(int expiryIndex);         // index 0..5 -> 1, 7, 30, 90, 180, 364

// Adds days to a date on the proleptic Gregorian calendar (months, years, leap days).
CalendarDate AddDays(CalendarDate date, int days);

// "mm/dd/yyyy", always with '/'.
std::string FormatStampDate(CalendarDate date);

// length symbols drawn uniformly (no modulo bias) from 'A'..'Z' and '1'..'9'.
std::string GenerateStampCode(int length, RandomSource& random);

// Code, one blank, the expiry date counted from today.
std::string MakeStampEntry(int stampSizeIndex, int expiryIndex, CalendarDate today,
                           RandomSource& random);

// Splits "mm/dd/yyyy" (already shape-checked) into its three numbers.
void SplitDate(std::string_view text, int& month, int& day, int& year);

// Removes every entry whose date part is a ten-character date earlier than today.
// Returns whether anything was removed; the caller saves the list when it was.
bool PurgeExpiredStamps(TrustedList& stampList, CalendarDate today);
