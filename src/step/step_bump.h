// What the step does to a header under its lock: start it from the
// committed file of FROM, bump it with Quorbel (or take a number given back),
// and write a given build number into it. Quorbel alone writes the header's
// five lines; the step only seeds a first line for it.
#ifndef QUORBEL_STEP_BUMP_H
#define QUORBEL_STEP_BUMP_H

#include <string>
#include <string_view>

#include "step_data.h"

// Says one line on standard output, at once.
void say(const std::string& text);

// What tells a header's bytes apart, as a lock keeps it for a number given
// back: their length and a 64-bit hash of them. "" for a header that cannot
// be read.
std::string fingerprintOf(const std::string& header);

// The first three fields of a header's first line, as Quorbel reads them
// ("1,4,0"), and its build number; false where the text holds no version.
bool versionOf(std::string_view text, std::string& fields, long long& number);

// With FROM, the header starts again from the committed file where it is
// missing, or where the committed version's first three fields are new.
// False, having said why, where it cannot be written.
bool startFromCommitted(const BumpedHeader& header);

// Raises the header's build number with Quorbel, run in the header's
// folder; where the lock holds the fingerprint of the header as it stands
// (`givenBack`), a failed build gave that number back, and it is taken as it
// is. False, having said why, where Quorbel did not bump it.
bool bumpHeader(const std::string& quorbel, const BumpedHeader& header, std::string_view givenBack);

// Says, where a resource script shows the header, that its build number has
// passed 65535, which the resource shows modulo 65536.
void warnOfANumberPast16Bits(const BumpedHeader& header);

// The header as Quorbel writes it for the version `fields` and `number`,
// with this platform's line ends.
std::string headerText(const std::string& fields, long long number);

// Writes the given build number into the header with the committed version
// (with FROM, the committed file's), by Quorbel itself: a first line with
// the number before, then one run. A header that holds it already is left
// as it is. False, having said why, where it cannot be.
bool writeGivenNumber(const std::string& quorbel, const BumpedHeader& header, long long number);

#endif  // QUORBEL_STEP_BUMP_H
