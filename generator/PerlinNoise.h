#pragma once

namespace Kelvarin::Hex::Generator {

// Classic 2D gradient noise on the unit lattice, mapped to [0, 1]: 0.5 at every lattice
// point, smooth in between, repeating every 256 units. Computed in single precision.
float PerlinNoise(float x, float y);

}  // namespace Kelvarin::Hex::Generator
