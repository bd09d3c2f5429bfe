// A libjpeg data source over a block of memory, read in place without a copy. Asking for data
// past the end raises libjpeg's error: a picture cut short is no picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

// Set up once per decompression object, in libjpeg's permanent pool; data must outlive the read.
void jpeg_memory_src(j_decompress_ptr cinfo, const uint8_t* data, size_t size);
