import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

// Joins class names; where two utilities conflict, the later one (the caller's) wins.
export function cn(...classes: ClassValue[]): string {
  return twMerge(clsx(classes));
}
