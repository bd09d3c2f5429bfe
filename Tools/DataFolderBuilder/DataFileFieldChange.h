// Changes one stored number of an object in a data file written before, in place, through the
// type tree the file stores for that object: a hostile game made from a sound one, as another
// writer of the stored form could have stored it.
#pragma once

#include <cstdint>
#include <string>

// The field is named by its path as StoredRecordRewriter names it ("m_Father.m_PathID",
// "m_Component[0].second.m_PathID"). False, with the reason in error, when the file holds no
// such object with type trees in this machine's byte order, or the object no such number field.
bool ChangeStoredNumberInFile(const std::string& path, int32_t pathID, const std::string& field, double value, std::string& error);
