# Benchmarks: cost of the note hold engine against a plain copy and against the literal
# algorithm, measured side by side in one run.
