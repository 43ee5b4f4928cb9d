// The contrast of text against what is behind it, measured on a picture as
// the WCAG defines it: (L1 + 0.05) / (L2 + 0.05) of the relative luminances.

/// The relative luminance of an sRGB colour [r, g, b] (0 to 255).
export function luminance([r, g, b]) {
  const linear = (c) => {
    const v = c / 255;
    return v <= 0.04045 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

/// The contrast of the text in the box {x, y, width, height} of `shot`
/// (readPng's picture): what is behind it is the box's most common colour,
/// the text its pixel that stands out the most from that.
export function textContrast(shot, box) {
  const counts = new Map();
  const pixels = [];
  for (let y = box.y; y < box.y + box.height; ++y) {
    for (let x = box.x; x < box.x + box.width; ++x) {
      const pixel = shot.pixel(x, y);
      pixels.push(pixel);
      const key = pixel.join(',');
      counts.set(key, (counts.get(key) ?? 0) + 1);
    }
  }
  const behind = [...counts.entries()].sort((a, b) => b[1] - a[1])[0][0].split(',').map(Number);
  const lb = luminance(behind);
  let best = 1;
  for (const pixel of pixels) {
    const l = luminance(pixel);
    best = Math.max(best, (Math.max(l, lb) + 0.05) / (Math.min(l, lb) + 0.05));
  }
  return { ratio: best, behind };
}

/// The runs of columns of the box {x, y, width, height} of `shot` that hold a
/// pixel of at least `least` : 1 against the box's most common colour, as
/// [first, last] column pairs: each letter drawn with a full-contrast stroke
/// gives at least one, and a letter scaled away or left faint gives none.
export function strongColumns(shot, box, least = 4.5) {
  const { behind } = textContrast(shot, box);
  const lb = luminance(behind);
  const runs = [];
  let open = false;
  for (let x = box.x; x < box.x + box.width; ++x) {
    let strong = false;
    for (let y = box.y; y < box.y + box.height && !strong; ++y) {
      const l = luminance(shot.pixel(x, y));
      strong = (Math.max(l, lb) + 0.05) / (Math.min(l, lb) + 0.05) >= least;
    }
    if (strong && open) runs.at(-1)[1] = x;
    else if (strong) runs.push([x, x]);
    open = strong;
  }
  return runs;
}
