// Byte-order conversion of stored navigation data, for serialized files written in the other
// byte order. Each function checks what it converts against the bytes it is given.
#pragma once

// Converts a set blob of the other byte order to this machine's, in place; false when the blob
// is not a set, a tile fails, or the records do not end exactly at the blob's end (what was
// converted so far stays converted).
bool dtNavMeshSetSwapEndian(unsigned char* data, int dataSize);
// Reverses the 26 words of a tile header stored in either byte order.
bool dtNavMeshHeaderSwapEndian(unsigned char* data, int dataSize);
// Converts a tile's arrays, given a header in this machine's order; the links are left alone.
bool dtNavMeshDataSwapEndian(unsigned char* data, int dataSize);
