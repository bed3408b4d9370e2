// A source given as a generator expression, which configure cannot read.
