// The display engine: see the headers beside this file.
