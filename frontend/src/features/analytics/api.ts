import { invoke } from "../../bridge/invoke";

// The analytics views' calls to the backend.
export const analyticsApi = {
  stats: () => invoke("fetch_stats"),
  insights: (period: string) => invoke("fetch_insights", { period }),
  achievements: () => invoke("fetch_achievements"),
};
