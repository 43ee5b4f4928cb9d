#pragma once
// The page's later data (packaging/web/LaterFiles.pre.js): the files the
// title does not need, fetched once its first frame is drawn.

#include <cstdint>

/// Says, at the start, whether the later files are still to come (the
/// screens after the title then wait for them); a page opened on the editor
/// has them before the game starts.
void expectLaterFiles();
/// Starts fetching the later files once frame `frame` (counted from 0, the
/// frames drawn so far) shows that the first frame has been drawn; called
/// at every frame.
void fetchLaterFilesAfterFirstFrame(uint64_t frame);
