/*
 * The processor is probed once, on the first query, and the result is kept for the rest of the
 * run; the default pass and the availability check both read that one list.
 */
#include "scan/vector_pass.h"

#include <algorithm>

#include "scan/byte_vectors.h"

namespace korvalt {

namespace {

// The order of the pushes matters: FastestVectorPass takes the last entry. Plain goes in
// unconditionally, so the list is never empty.
std::vector<VectorPass> FindAvailablePasses() {
  std::vector<VectorPass> passes = {VectorPass::Plain};
#if defined(__x86_64__) && KORVALT_BYTE_VECTORS
  __builtin_cpu_init();  // the processor's features may be asked before the constructors ran
  if (__builtin_cpu_supports("ssse3")) passes.push_back(VectorPass::Portable);
  if (__builtin_cpu_supports("avx2")) passes.push_back(VectorPass::Wide);
#elif KORVALT_BYTE_VECTORS
  passes.push_back(VectorPass::Portable);
#endif
  return passes;
}

}  // namespace

const std::vector<VectorPass>& AvailableVectorPasses() {
  static const std::vector<VectorPass> passes = FindAvailablePasses();
  return passes;
}

VectorPass FastestVectorPass() { return AvailableVectorPasses().back(); }

bool IsAvailable(VectorPass pass) {
  const std::vector<VectorPass>& passes = AvailableVectorPasses();
  return std::find(passes.begin(), passes.end(), pass) != passes.end();
}

}  // namespace korvalt
