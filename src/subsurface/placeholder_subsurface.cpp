// subsurface library
