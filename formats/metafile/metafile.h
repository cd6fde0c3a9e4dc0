#pragma once
// The two record players behind TMetaFileGraphic.
#include "formats/metafile/embeddeddib.h"
#include "formats/metafile/mfplayer.h"

namespace metafile {

// Plays the records of a Windows metafile that follow its placeable header.
void PlayWmf(const uint8_t *data, size_t size, TPlayer &player);
// Plays an enhanced metafile from its header record on.
void PlayEmf(const uint8_t *data, size_t size, TPlayer &player);

} // namespace metafile
